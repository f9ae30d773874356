#include "util/BooleanUtils.h"

#include <gtest/gtest.h>

#include "qvsearch/Error.h"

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
    const Case cases[] = {{"true", true}, {"TRUE", true},  {"Yes", true},  {"NO", false},
                          {"false", false}, {"", false},   {"0", false},   {"0.0", false},
                          {"2", true},      {"-1", true},  {"1.5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XMLBoolean(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(BooleanUtilsTest, RefusesOtherTextWithTypeMismatch) {
    try {
        XMLBoolean(QStringLiteral("maybe"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 13);
        EXPECT_EQ(e.Source(), "XMLBoolean");
        EXPECT_EQ(e.Description(), "the string \"maybe\" is not a recognized boolean");
    }
}

}  // namespace
}  // namespace qvsearch
