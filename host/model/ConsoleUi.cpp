/*
 * Writes one message line to the borrowed stream, with the title in front only when it is not
 * empty; the icon is ignored.
 */
#include "host/model/ConsoleUi.h"

#include <QTextStream>

namespace qvsearch::host {

void ConsoleUi::ShowMessage(const QString& text, const QString& title, MessageIconEnum /*icon*/) {
    QTextStream out(mStream);
    if (!title.isEmpty()) out << title << QStringLiteral(": ");
    out << text << Qt::endl;
}

}  // namespace qvsearch::host
