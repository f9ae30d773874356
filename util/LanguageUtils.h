#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace qvsearch {

// The character set, face name and base point size that suit a user's locale.
struct LanguageFont {
    int32_t charset = 1;  // 1: the default character set
    QString faceName;     // empty: the platform's default face
    int32_t baseSize = 8;
};

// A font the editing controls and dialogs give their children. A setter may refuse a value by
// raising qvsearch::Error.
class FontObject {
public:
    virtual ~FontObject() = default;
    virtual void SetCharset(int32_t charset) = 0;
    virtual void SetName(const QString& faceName) = 0;
    virtual void SetSize(int32_t pointSize) = 0;
    virtual void SetBold(bool bold) = 0;
};

// The locale identifier (LCID) of locale: 1041 Japanese, 1042 Korean, 1028 Chinese (Taiwan),
// 2052 Chinese (PRC), 3076 Chinese (Hong Kong), 4100 Chinese (Singapore), 1033 English (US),
// ...; 0 for a locale without one here.
int32_t LocaleIdentifier(const QLocale& locale);
// The user's default locale identifier: that of QLocale(), the system's locale unless the
// application set another default.
int32_t UserDefaultLcid();

// The font of a locale identifier: the four East Asian locales by exact match, every other one
// the default character set, no face name and 8 points.
LanguageFont LanguageFontFor(int32_t lcid);

// Sets character set, face name, size (base + increment) and bold, in this order, for the
// user's default locale. Stops quietly at the first assignment the font refuses.
void SetFontForUserLanguage(FontObject& font, bool bold, int16_t increment);
// The same for a given locale identifier.
void SetFontForLanguage(FontObject& font, int32_t lcid, bool bold, int16_t increment);

}  // namespace qvsearch
