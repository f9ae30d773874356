/*
 * Implements the QFont-backed FontObject setters and gives a widget the user-language font by
 * copying its font, adjusting the copy and setting it back.
 */
#include "util/QtFontObject.h"

#include <QWidget>

#include "qvsearch/Error.h"

namespace qvsearch {

void QtFontObject::SetName(const QString& faceName) {
    // setFamilies replaces the whole family list with this one face, so any fallback families are
    // dropped.
    if (!faceName.isEmpty()) mFont.setFamilies({faceName});
}

void QtFontObject::SetSize(int32_t pointSize) {
    if (pointSize < 1) {
        throw Error(Error::kObjectError, QStringLiteral("QtFontObject::SetSize"),
                    QStringLiteral("invalid font size %1").arg(pointSize));
    }
    mFont.setPointSize(pointSize);
}

void SetWidgetFontForUserLanguage(QWidget& widget) {
    QtFontObject font(widget.font());
    // A refused size is caught inside SetFontForUserLanguage, so the widget still gets the charset
    // and face already set.
    SetFontForUserLanguage(font, false, 0);
    widget.setFont(font.Font());
}

}  // namespace qvsearch
