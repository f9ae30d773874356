/*
 * Checks the language helpers. LanguageFontFor gives a locale identifier a charset, a face name
 * and a base size. LocaleIdentifier maps a QLocale to its identifier. SetFontForLanguage assigns
 * charset, name, size and bold to a FontObject in that order. A recording FontObject lists each
 * assignment and can refuse one, which shows that a refusal ends the sequence.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "qvsearch/Error.h"
#include "util/LanguageUtils.h"

namespace qvsearch {
namespace {

// Records the assignments in order; refuses the one named in refuse.
class RecordingFont : public FontObject {
public:
    void SetCharset(int32_t charset) override { Assign("charset", QString::number(charset)); }
    void SetName(const QString& faceName) override { Assign("name", faceName); }
    void SetSize(int32_t pointSize) override { Assign("size", QString::number(pointSize)); }
    void SetBold(bool bold) override { Assign("bold", bold ? "true" : "false"); }

    QString refuse;
    QStringList assigned;

private:
    // Throws before recording, so a refused property never shows up in assigned, and the exception
    // stops the caller's sequence of setters.
    void Assign(const char* property, const QString& value) {
        if (refuse == QLatin1String(property)) throw Error::Object(QStringLiteral("refused"));
        assigned << QString::fromLatin1(property) + QLatin1Char('=') + value;
    }
};

TEST(LanguageUtilsTest, EastAsianLocalesGetTheirFacesOthersTheDefault) {
    struct Case {
        int32_t lcid;
        int32_t charset;
        const char16_t* face;
        int32_t size;
    };
    // Four identifiers get their own charset, a face and size 9. Any other identifier, including
    // 0, gets charset 1, an empty face and size 8.
    const Case cases[] = {
        {1041, 128, u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 9},
        {1042, 129, u"\uAD74\uB9BC", 9},
        {1028, 136, u"\u65B0\u7D30\u660E\u9AD4", 9},
        {2052, 134, u"\u5B8B\u4F53", 9},
        {3076, 1, u"", 8},  // Chinese (Hong Kong) shares no identifier with the four
        {1033, 1, u"", 8},
        {0, 1, u"", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid);
        const LanguageFont font = LanguageFontFor(c.lcid);
        EXPECT_EQ(font.charset, c.charset);
        EXPECT_EQ(font.faceName, QString::fromUtf16(c.face));
        EXPECT_EQ(font.baseSize, c.size);
    }
    // Counts UTF-16 units, to make sure fromUtf16 read the whole eight-unit literal.
    EXPECT_EQ(LanguageFontFor(1041).faceName.size(), 8);
}

TEST(LanguageUtilsTest, LocalesMapToTheirIdentifiers) {
    EXPECT_EQ(LocaleIdentifier(QLocale(QLocale::Japanese, QLocale::Japan)), 1041);
    EXPECT_EQ(LocaleIdentifier(QLocale(QLocale::Chinese, QLocale::HongKong)), 3076);
    EXPECT_EQ(LocaleIdentifier(QLocale(QLocale::Chinese, QLocale::Taiwan)), 1028);
    // A locale that has no identifier of its own yields 0.
    EXPECT_EQ(LocaleIdentifier(QLocale(QLocale::Swahili, QLocale::Kenya)), 0);
}

TEST(LanguageUtilsTest, AssignsInOrderAndStopsAtARefusal) {
    RecordingFont font;
    // The size is the base size plus the increment, 9 + 2 = 11, and bold comes from the false
    // argument.
    SetFontForLanguage(font, 1042, false, 2);
    EXPECT_EQ(font.assigned, QStringList({"charset=129", QStringLiteral(u"name=\uAD74\uB9BC"),
                                          "size=11", "bold=false"}));

    RecordingFont refusing;
    refusing.refuse = QStringLiteral("size");
    // For 1033 the charset and the empty name are assigned, the refused size throws, and bold is
    // never reached. The call itself must not let the exception out, since the test carries on.
    SetFontForLanguage(refusing, 1033, true, 0);
    EXPECT_EQ(refusing.assigned, QStringList({"charset=1", "name="}));
}

}  // namespace
}  // namespace qvsearch
