/*
 * Checks WidgetFontObject, a FontObject built over a QFont. SetFontForLanguage assigns a locale's
 * language font to it, and SetWidgetFontForUserLanguage sets a label's font. Each case starts from
 * the same 12-point bold font.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QLabel>

#include "util/LanguageUtils.h"
#include "util/WidgetFontObject.h"

namespace qvsearch {
namespace {

// Bold and 12 points differ from what the language fonts assign here, so the results show which
// assignments took effect.
QFont StartFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

TEST(WidgetFontObjectTest, TakesTheLanguageFontOfALocale) {
    struct Case {
        int32_t lcid;
        int16_t increment;
        int32_t charset;
        QString family;
        int pointSize;
        bool bold;
    };
    // The size is the base size plus the increment: 9 + 0 = 9, 9 + 2 = 11 and 8 + 0 = 8. For 1033,
    // 8 - 8 = 0 is the refused size.
    const Case cases[] = {
        {1041, 0, 128, QString::fromUtf16(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"), 9,
         false},
        {2052, 2, 134, QString::fromUtf16(u"\u5B8B\u4F53"), 11, false},
        // No face name for the other locales: the font keeps its family.
        {3076, 0, 1, QStringLiteral("DejaVu Sans"), 8, false},
        // A size the font refuses ends the assignments: bold stays as it was.
        {1033, -8, 1, QStringLiteral("DejaVu Sans"), 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid);
        WidgetFontObject font(StartFont());
        SetFontForLanguage(font, c.lcid, false, c.increment);
        EXPECT_EQ(font.Charset(), c.charset);
        EXPECT_EQ(font.Font().families().value(0), c.family);
        EXPECT_EQ(font.Font().pointSize(), c.pointSize);
        EXPECT_EQ(font.Font().bold(), c.bold);
    }
}

TEST(WidgetFontObjectTest, GivesAWidgetTheUserLanguageFont) {
    QLabel label;
    label.setFont(StartFont());
    SetWidgetFontForUserLanguage(label, false, 0);
    // The expectation is read through the same functions from the machine's own user locale, so it
    // matches whatever locale the test runs under. With an empty face, the label keeps its family.
    const LanguageFont expected = LanguageFontFor(UserDefaultLcid());
    EXPECT_EQ(label.font().pointSize(), expected.baseSize);
    EXPECT_FALSE(label.font().bold());
    EXPECT_EQ(label.font().families().value(0),
              expected.faceName.isEmpty() ? QStringLiteral("DejaVu Sans") : expected.faceName);
}

}  // namespace
}  // namespace qvsearch
