#pragma once

#include <QFont>
#include <cstdint>

#include "util/LanguageUtils.h"

class QWidget;

namespace qvsearch {

// A widget's font seen as the font object of SetFontForUserLanguage. Qt chooses glyphs by
// script, not by character set: the character set is kept beside the font (Charset) and, once
// applied, as the widget's property kCharsetProperty. An empty face name keeps the family the
// widget has; a size below one point is refused.
class WidgetFontObject : public FontObject {
public:
    static constexpr const char* kCharsetProperty = "qvCharset";

    explicit WidgetFontObject(const QFont& font) : mFont(font) {}

    void SetCharset(int32_t charset) override { mCharset = charset; }
    void SetName(const QString& faceName) override;
    void SetSize(int32_t pointSize) override;
    void SetBold(bool bold) override { mFont.setBold(bold); }

    const QFont& Font() const { return mFont; }
    int32_t Charset() const { return mCharset; }

private:
    QFont mFont;
    int32_t mCharset = 1;
};

// Gives widget the font of the user's language (SetFontForUserLanguage with bold and increment).
void SetWidgetFontForUserLanguage(QWidget& widget, bool bold, int16_t increment);

}  // namespace qvsearch
