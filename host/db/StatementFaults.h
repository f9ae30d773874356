#pragma once

#include <QString>
#include <cstdint>

namespace qvsearch::host {

// Faults injected into one connection for tests of failure paths: counts the statements the
// connection runs and makes a chosen one fail before it reaches the database, as if the
// database had refused it ("[qv-fault] statement N was made to fail").
class StatementFaults {
public:
    // The statement count-th from now (1 = the next) fails; 0 stops it. Returns how many
    // statements were counted since the last call.
    int64_t FailAt(int64_t count);
    // Counts a statement about to run (source and sql for the log); raises the injected failure
    // when it is the chosen one.
    void Count(const QString& source, const QString& sql);

private:
    int64_t mCounted = 0;
    int64_t mFailAt = 0;  // 0: none
};

}  // namespace qvsearch::host
