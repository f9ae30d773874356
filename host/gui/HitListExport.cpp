#include "host/gui/HitListExport.h"

#include <QSaveFile>
#include <QStringList>

#include "host/gui/HitListModel.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("HitListExport");

QByteArray CsvLine(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields) {
        const bool plain = !field.contains(QLatin1Char(',')) &&
                           !field.contains(QLatin1Char('"')) &&
                           !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r'));
        quoted << (plain ? field
                         : QLatin1Char('"') + QString(field).replace(QLatin1String("\""),
                                                                     QLatin1String("\"\"")) +
                               QLatin1Char('"'));
    }
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

[[noreturn]] void Fail(const QSaveFile& file) {
    throw Error(Error::kObjectError, kSource,
                QStringLiteral("the file \"%1\" cannot be written: %2")
                    .arg(file.fileName(), file.errorString()));
}

}  // namespace

int64_t HitListExport::WriteCsv(const HitListModel& model, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) Fail(file);
    const int columns = model.columnCount();
    QStringList header;
    for (int column = 0; column < columns; ++column) {
        header << model.headerData(column, Qt::Horizontal).toString();
    }
    if (file.write(CsvLine(header)) < 0) Fail(file);
    const int64_t written = model.ForEachRow([&](const HitList::Row& row) {
        QStringList fields;
        for (int column = 0; column < columns; ++column) {
            fields << HitListModel::Text(row, column);
        }
        if (file.write(CsvLine(fields)) < 0) Fail(file);
    });
    if (!file.commit()) Fail(file);
    return written;
}

}  // namespace qvsearch::host
