#pragma once

#include <QFont>
#include <cstdint>

#include "util/LanguageUtils.h"

class QWidget;

namespace qvsearch {

// A QFont seen as the FontObject of SetFontForUserLanguage. Qt chooses glyphs by script, so a
// QFont has no character set: the one assigned is kept for the caller to read. An empty face
// name keeps the font's family (the platform's default); a size below 1 point is refused.
class QtFontObject : public FontObject {
public:
    explicit QtFontObject(QFont font) : mFont(std::move(font)) {}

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

// Gives widget the user-language font (not bold, no size increment), starting from its own.
void SetWidgetFontForUserLanguage(QWidget& widget);

}  // namespace qvsearch
