#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "fuzz/FuzzInput.h"
#include "qvsearch/Error.h"
#include "support/TableSnapshot.h"

namespace qvsearch::host {
class Database;
}

namespace qvsearch::fuzz {

// Ends the program, naming the input, when one input runs longer than its limit: a hang is a
// fault, and the name is what reruns it.
class Watchdog {
public:
    explicit Watchdog(int limitSeconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Arm(const QString& input);
    void Disarm();

private:
    void Watch();

    const int mLimitSeconds;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::string mInput;
    uint64_t mGeneration = 0;
    bool mArmed = false;
    bool mStopping = false;
    std::thread mThread;
};

// The seconds one input may take: generous, since the sanitizer build runs several times slower.
int InputTimeLimitSeconds();

// Runs the inputs of one target in process and judges each: it must return, or raise Error with
// a number and a description (and a source, where the error reaches the host through a command);
// anything else thrown is a fault. An input that fails must leave every table of the database as
// it was. Failures name the input's seed and how to rerun it.
class InputChecker {
public:
    // database is the one whose tables are compared; borrowed.
    InputChecker(host::Database& database, const char* target, FuzzPlan plan);

    struct Input {
        int index = 0;
        QByteArray text;
        QString description;
    };
    // Returns the error the input raised, if any (after judging it).
    std::optional<Error> Run(const Input& input, bool errorsNeedSource,
                             const std::function<void()>& operation);
    // The database changed outside the inputs (set-up between inputs): take a new snapshot.
    void Invalidate() { mBefore.reset(); }
    // Reports a fault of an input found by the caller's own checks.
    void Fault(const Input& input, const QString& what);

    int Succeeded() const { return mSucceeded; }
    int Failed() const { return mFailed; }
    const FuzzPlan& Plan() const { return mPlan; }
    const char* Target() const { return mTarget; }

private:
    QString Name(const Input& input) const;

    host::Database& mDatabase;
    const char* const mTarget;
    const FuzzPlan mPlan;
    Watchdog mWatchdog;
    std::optional<test::TableSnapshot> mBefore;
    int mSucceeded = 0;
    int mFailed = 0;
    int mFaults = 0;
};

}  // namespace qvsearch::fuzz
