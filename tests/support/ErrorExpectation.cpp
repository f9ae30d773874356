/*
 * Runs an operation, turns an Error it throws into a value, and checks it with GoogleTest.
 * CaughtError is the shared core; each checking helper reports its failures under a trace at the
 * caller's source location.
 */
#include "support/ErrorExpectation.h"

#include <gtest/gtest.h>

#include <string>

#include "support/QtPrinters.h"

namespace qvsearch::test {

namespace {

// Failures inside the helpers are reported at the line of the test that called them.
testing::ScopedTrace CallerTrace(const std::source_location& where, const char* helper) {
    return testing::ScopedTrace(where.file_name(), static_cast<int>(where.line()), helper);
}

}  // namespace

std::optional<Error> CaughtError(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const Error& error) {
        // Only Error is caught; any other exception reaches the test unchanged.
        return error;
    }
    return std::nullopt;
}

std::optional<Error> RaisedError(const std::function<void()>& operation,
                                 std::source_location where) {
    std::optional<Error> error = CaughtError(operation);
    if (!error) {
        // The trace lives until the end of this block, so the failure below is tagged with the
        // caller's file and line.
        const testing::ScopedTrace trace = CallerTrace(where, "RaisedError");
        ADD_FAILURE() << "no error";
    }
    return error;
}

void ExpectError(const std::function<void()>& operation, const ExpectedError& expected,
                 std::source_location where) {
    // Made before any check, so every EXPECT_EQ below that fails points at the caller's line.
    const testing::ScopedTrace trace = CallerTrace(where, "ExpectError");
    const std::optional<Error> error = CaughtError(operation);
    if (!error) {
        ADD_FAILURE() << "no error";
        return;
    }
    // The whole error text is attached to each mismatch, so a failed number check also shows the
    // source and description.
    const std::string whole = error->ToString().toStdString();
    if (expected.number) {
        EXPECT_EQ(error->Number(), *expected.number) << whole;
    }
    if (expected.source) {
        EXPECT_EQ(error->Source(), *expected.source) << whole;
    }
    if (expected.description) {
        EXPECT_EQ(error->Description(), *expected.description) << whole;
    }
}

void ExpectNoError(const std::function<void()>& operation, std::source_location where) {
    if (const std::optional<Error> error = CaughtError(operation)) {
        const testing::ScopedTrace trace = CallerTrace(where, "ExpectNoError");
        ADD_FAILURE() << "raised " << error->ToString().toStdString();
    }
}

}  // namespace qvsearch::test
