/*
 * Runs fuzz inputs in process and judges each one. InputChecker::Run arms a Watchdog thread with
 * the input's name, runs the operation and then disarms it. It sorts the outcome into a success, a
 * judged Error, or a fault for any other throw. Before a failing input it has a snapshot of the
 * database tables (taken lazily, and dropped after a success or Invalidate), and it compares a
 * fresh snapshot with it afterwards. Faults reach gtest with the input's seed and rerun line, up
 * to kReportedFaults per checker, and the rest are only counted. The watchdog aborts the process
 * if one Arm lasts past the limit with no Disarm or new Arm.
 */
#include "fuzz/FuzzHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "host/db/Database.h"
#include "qvsearch/Error.h"

namespace qvsearch::fuzz {

namespace {
// Faults reported in full per target; the rest are counted.
constexpr int kReportedFaults = 10;

// Errors that name no source by design, which the command routing hands on unchanged: the run
// time's own errors (a value that does not convert, a missing object or value) and the
// component's refusals of a command or an operation an object does not have.
bool IsSourcelessByDesign(const Error& error) {
    // Run-time errors qualify by number alone; any other error qualifies only by the wording of
    // its description.
    switch (error.Number()) {
        case Error::kOverflow:
        case Error::kSubscriptOutOfRange:
        case Error::kDivisionByZero:
        case Error::kTypeMismatch:
        case Error::kMissingObject:
        case Error::kInvalidUseOfNull:
            return true;
        default:
            break;
    }
    const QString& description = error.Description();
    return description.endsWith(QLatin1String(" is not recognized for this collection")) ||
           description.contains(QLatin1String(" not supported for "));
}
}  // namespace

// mThread is declared after every other member, so all of them are initialized before Watch starts
// on the new thread.
Watchdog::Watchdog(int limitSeconds) : mLimitSeconds(limitSeconds), mThread([this] { Watch(); }) {}

// mStopping is set under the lock before notifying, so Watch cannot miss it between its check and
// its wait; join then waits for Watch to return.
Watchdog::~Watchdog() {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    mThread.join();
}

void Watchdog::Arm(const QString& input) {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mInput = input.toStdString();
        mArmed = true;
        // The new generation makes a waiting Watch wake and start a fresh full wait, so the limit
        // applies to each input separately.
        ++mGeneration;
    }
    mChanged.notify_all();
}

void Watchdog::Disarm() {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mArmed = false;
        ++mGeneration;
    }
    mChanged.notify_all();
}

// Unarmed, it waits with no timeout. Armed, it waits up to the limit for any Arm, Disarm or stop,
// and a wait that times out means one input ran past the limit. A spurious wakeup while unarmed
// just loops back to the check.
void Watchdog::Watch() {
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStopping) {
        if (!mArmed) {
            mChanged.wait(lock);
            continue;
        }
        const uint64_t generation = mGeneration;
        const bool changed = mChanged.wait_for(lock, std::chrono::seconds(mLimitSeconds), [&] {
            return mStopping || mGeneration != generation;
        });
        if (!changed) {
            std::fprintf(stderr, "\nFUZZ HANG: %s ran longer than %d seconds\n", mInput.c_str(),
                         mLimitSeconds);
            std::fflush(stderr);
            std::abort();
        }
    }
}

// 300 seconds is five minutes per input.
int InputTimeLimitSeconds() { return 300; }

InputChecker::InputChecker(host::Database& database, const char* target, FuzzPlan plan)
    : mDatabase(database), mTarget(target), mPlan(plan), mWatchdog(InputTimeLimitSeconds()) {}

QString InputChecker::Name(const Input& input) const {
    return QStringLiteral("%1 input %2 (seed %3; %4)")
        .arg(QLatin1String(mTarget))
        .arg(input.index)
        .arg(mPlan.InputSeed(mTarget, input.index))
        .arg(mPlan.Rerun(input.index));
}

void InputChecker::Fault(const Input& input, const QString& what) {
    ++mFaults;
    // Faults after the tenth still raise mFaults but add no gtest failure.
    if (mFaults > kReportedFaults) return;
    ADD_FAILURE() << Name(input).toStdString()
                  << "\n  mutations: " << input.description.toStdString()
                  << "\n  input: " << Shown(input.text).toStdString() << "\n  "
                  << what.toStdString();
}

std::optional<Error> InputChecker::Run(const Input& input, bool errorsNeedSource,
                                       const std::function<void()>& operation) {
    // The snapshot is taken before the operation, and only when none is held.
    if (!mBefore) mBefore = test::TableSnapshot::Take(mDatabase);
    std::optional<Error> error;
    mWatchdog.Arm(Name(input));
    try {
        operation();
    } catch (const Error& raised) {
        error = raised;
    } catch (const std::exception& other) {
        mWatchdog.Disarm();
        Fault(input, QStringLiteral("threw a non-Error exception: ") +
                         QString::fromLocal8Bit(other.what()));
        mBefore.reset();
        return std::nullopt;
    } catch (...) {
        mWatchdog.Disarm();
        Fault(input, QStringLiteral("threw something that is not an exception"));
        mBefore.reset();
        return std::nullopt;
    }
    mWatchdog.Disarm();
    if (!error) {
        ++mSucceeded;
        mBefore.reset();  // a success may write
        return std::nullopt;
    }
    ++mFailed;
    // An error is unclear when its number is 0 or its description is blank. With errorsNeedSource,
    // a blank source also makes it unclear, unless IsSourcelessByDesign excuses it.
    if (error->Number() == 0 || error->Description().trimmed().isEmpty() ||
        (errorsNeedSource && error->Source().trimmed().isEmpty() &&
         !IsSourcelessByDesign(*error))) {
        Fault(input, QStringLiteral("raised an unclear error: ") + error->ToString());
    }
    const test::TableSnapshot after = test::TableSnapshot::Take(mDatabase);
    if (!(after == *mBefore)) {
        Fault(input, QStringLiteral("failed (") + error->ToString() +
                         QStringLiteral(") but wrote:\n") + after.DifferencesFrom(*mBefore));
        // Adopting the new state as the baseline keeps the next failing input from being blamed
        // for this one's writes.
        mBefore = after;
    }
    return error;
}

}  // namespace qvsearch::fuzz
