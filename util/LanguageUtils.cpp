/*
 * Maps a QLocale to an LCID through a fixed table, maps the LCID to a character set, face name and
 * base size, and applies these to any FontObject. SetFontForUserLanguage chains UserDefaultLcid,
 * LanguageFontFor and SetFontForLanguage. The table lists twelve identifiers, but the switch gives
 * a specific font to only four of them.
 */
#include "util/LanguageUtils.h"

#include "qvsearch/Error.h"

namespace qvsearch {

namespace {
struct LocaleIdentifierRow {
    QLocale::Language language;
    QLocale::Territory territory;
    int32_t lcid;
};

// Searched linearly and the first match wins. Language and territory must both match, and script
// is not compared, so English in Canada has no row and gives 0.
constexpr LocaleIdentifierRow kLocaleIdentifiers[] = {
    {QLocale::Japanese, QLocale::Japan, 1041},
    {QLocale::Korean, QLocale::SouthKorea, 1042},
    {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::China, 2052},
    {QLocale::Chinese, QLocale::HongKong, 3076},
    {QLocale::Chinese, QLocale::Singapore, 4100},
    {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::German, QLocale::Germany, 1031},
    {QLocale::French, QLocale::France, 1036},
    {QLocale::Italian, QLocale::Italy, 1040},
    {QLocale::Spanish, QLocale::Spain, 3082},
};
}  // namespace

int32_t LocaleIdentifier(const QLocale& locale) {
    for (const LocaleIdentifierRow& row : kLocaleIdentifiers) {
        if (row.language == locale.language() && row.territory == locale.territory()) {
            return row.lcid;
        }
    }
    return 0;
}

// The application's default locale: the system's unless the application chose another.
int32_t UserDefaultLcid() { return LocaleIdentifier(QLocale()); }

// Any identifier not in the switch, 0 included, gets the default LanguageFont: charset 1, empty
// face name and 8 points.
LanguageFont LanguageFontFor(int32_t lcid) {
    switch (lcid) {
        case 1041:  // Japanese: MS PGothic, Shift-JIS
            return {128, QStringLiteral(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"), 9};
        case 1042:  // Korean: Gulim, Hangul
            return {129, QStringLiteral(u"\uAD74\uB9BC"), 9};
        case 1028:  // Chinese (Taiwan): PMingLiU, Big5
            return {136, QStringLiteral(u"\u65B0\u7D30\u660E\u9AD4"), 9};
        case 2052:  // Chinese (PRC): SimSun, GB2312
            return {134, QStringLiteral(u"\u5B8B\u4F53"), 9};
        default:
            return {};
    }
}

void SetFontForLanguage(FontObject& font, int32_t lcid, bool bold, int16_t increment) {
    const LanguageFont chosen = LanguageFontFor(lcid);
    try {
        font.SetCharset(chosen.charset);
        font.SetName(chosen.faceName);
        // Example: 1041 with increment 2 asks for 11 points, while an unmatched LCID with
        // increment -8 asks for 0, which a font may refuse.
        font.SetSize(chosen.baseSize + increment);
        font.SetBold(bold);
    } catch (const Error&) {
        // A font that refuses a value keeps the later properties as they were.
    }
}

void SetFontForUserLanguage(FontObject& font, bool bold, int16_t increment) {
    SetFontForLanguage(font, UserDefaultLcid(), bold, increment);
}

}  // namespace qvsearch
