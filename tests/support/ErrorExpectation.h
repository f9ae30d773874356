#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>

#include "qvsearch/Error.h"

namespace qvsearch::test {

// The parts of an Error a test expects; a part left empty is not checked.
//
//   ExpectError([&] { XMLBoolean("maybe"); },
//               {.number = Error::kTypeMismatch, .source = "XMLBoolean"});
struct ExpectedError {
    std::optional<int32_t> number = std::nullopt;
    std::optional<QString> source = std::nullopt;
    std::optional<QString> description = std::nullopt;
};

// The Error operation raises, or nothing when it returns; adds no failure either way. Any other
// exception passes through. For set-up and clean-up code that reports an error its own way.
std::optional<Error> CaughtError(const std::function<void()>& operation);

// Expects operation to raise an Error and returns it, for checks of its own (a description that
// contains a word, a source that starts with a prefix). When it raises none, the test fails at
// the caller's line and the result is empty.
std::optional<Error> RaisedError(const std::function<void()>& operation,
                                 std::source_location where = std::source_location::current());

// Expects operation to raise an Error whose parts are those of expected.
void ExpectError(const std::function<void()>& operation, const ExpectedError& expected,
                 std::source_location where = std::source_location::current());

// Expects operation to raise no Error; one that it raises is named whole in the failure.
void ExpectNoError(const std::function<void()>& operation,
                   std::source_location where = std::source_location::current());

}  // namespace qvsearch::test
