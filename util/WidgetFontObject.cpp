/*
 * Implements the FontObject setters over a widget's QFont and stores the chosen character set on
 * the widget, since QFont cannot hold it.
 */
#include "util/WidgetFontObject.h"

#include <QWidget>

#include "qvsearch/Error.h"

namespace qvsearch {

void WidgetFontObject::SetName(const QString& faceName) {
    // setFamily replaces the family with the single face; an empty name leaves the current one.
    if (!faceName.isEmpty()) mFont.setFamily(faceName);
}

void WidgetFontObject::SetSize(int32_t pointSize) {
    if (pointSize < 1) {
        throw Error::Object(QStringLiteral("a font of %1 points is not possible").arg(pointSize));
    }
    mFont.setPointSize(pointSize);
}

void SetWidgetFontForUserLanguage(QWidget& widget, bool bold, int16_t increment) {
    WidgetFontObject font(widget.font());
    SetFontForUserLanguage(font, bold, increment);
    widget.setFont(font.Font());
    // The charset is kept as a dynamic widget property under kCharsetProperty, to be read back
    // later.
    widget.setProperty(WidgetFontObject::kCharsetProperty, font.Charset());
}

}  // namespace qvsearch
