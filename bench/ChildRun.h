#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace qvsearch::bench {

// Runs a program to its end with its standard output and error thrown away, and reports what the
// system measured of it: exit status, peak resident memory and elapsed time. Linux only.
class ChildRun {
public:
    struct Result {
        int exitCode = -1;    // -1 when it could not be started or did not exit normally
        int64_t peakKib = 0;  // the child's maximum resident set size
        double elapsedMs = 0;
    };

    static Result Run(const QString& program, const QStringList& arguments);
};

}  // namespace qvsearch::bench
