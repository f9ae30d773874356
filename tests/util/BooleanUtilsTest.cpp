/*
 * Checks the boolean text helpers. XMLBooleanString writes lower-case words. XMLBoolean reads
 * words in any letter case and also numbers, and raises an Error for any other text.
 */
#include <gtest/gtest.h>

#include "qvsearch/Error.h"
#include "support/ErrorExpectation.h"
#include "util/BooleanUtils.h"

namespace qvsearch {
namespace {

TEST(BooleanUtilsTest, WritesLowerCaseWords) {
    EXPECT_EQ(XMLBooleanString(true), "true");
    EXPECT_EQ(XMLBooleanString(false), "false");
}

TEST(BooleanUtilsTest, ReadsWordsAndNumbers) {
    struct Case {
        const char* text;
        bool expected;
    };
    // Words match in any case. Empty text reads as false. A number reads as true unless it is
    // zero, so "0.0" is false while "-1" and "1.5" are true.
    const Case cases[] = {{"true", true},   {"TRUE", true}, {"Yes", true}, {"NO", false},
                          {"false", false}, {"", false},    {"0", false},  {"0.0", false},
                          {"2", true},      {"-1", true},   {"1.5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XMLBoolean(QString::fromUtf8(c.text)), c.expected);
    }
}

// Text that is neither a known word nor a number must raise number 13 from source XMLBoolean, with
// the text quoted in the description.
TEST(BooleanUtilsTest, RefusesOtherTextWithTypeMismatch) {
    test::ExpectError([&] { XMLBoolean(QStringLiteral("maybe")); },
                      {.number = 13,
                       .source = "XMLBoolean",
                       .description = "the string \"maybe\" is not a recognized boolean"});
}

}  // namespace
}  // namespace qvsearch
