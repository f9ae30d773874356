/*
 * Writes the rows of a hit list model to a file whose kind is chosen by its extension: ".xlsx", in
 * any case, goes through libxlsxwriter; any other name is written as CSV. Both writers put a
 * header row from the model's headerData first, then one line per row from ForEachRow, with cell
 * text from HitListModel::Text. Both return the value that ForEachRow returns. Every failure
 * raises Error naming the path and the reason, and both write to another file first so that the
 * target is replaced only once the output is complete.
 */
#include "host/gui/HitListExport.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryFile>

#include "host/gui/HitListModel.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("HitListExport");

QByteArray CsvLine(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields) {
        // A field is quoted only when it holds a comma, a quote, CR or LF, with inner quotes
        // doubled: say "hi" becomes "say ""hi""".
        const bool plain = !field.contains(QLatin1Char(',')) &&
                           !field.contains(QLatin1Char('"')) &&
                           !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r'));
        quoted << (plain ? field
                         : QLatin1Char('"') + QString(field).replace(QLatin1String("\""),
                                                                     QLatin1String("\"\"")) +
                               QLatin1Char('"'));
    }
    // Lines are UTF-8 and end in CRLF.
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

[[noreturn]] void Fail(const QSaveFile& file) {
    throw Error(Error::kObjectError, kSource,
                QStringLiteral("the file \"%1\" cannot be written: %2")
                    .arg(file.fileName(), file.errorString()));
}

[[noreturn]] void FailXlsx(const QString& path, lxw_error error) {
    throw Error(Error::kObjectError, kSource,
                QStringLiteral("the file \"%1\" cannot be written: %2")
                    .arg(path, QString::fromUtf8(lxw_strerror(error))));
}

// The column headers, as the list shows them.
QStringList Header(const HitListModel& model) {
    QStringList header;
    for (int column = 0; column < model.columnCount(); ++column) {
        header << model.headerData(column, Qt::Horizontal).toString();
    }
    return header;
}

}  // namespace

int64_t HitListExport::Write(const HitListModel& model, const QString& path) {
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? WriteXlsx(model, path)
                                                                      : WriteCsv(model, path);
}

int64_t HitListExport::WriteXlsx(const HitListModel& model, const QString& path) {
    // Written beside the target under another name and renamed once complete.
    QTemporaryFile partial(
        QFileInfo(path).absoluteDir().filePath(QStringLiteral(".hits-XXXXXX.xlsx")));
    if (!partial.open()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the file \"%1\" cannot be written: %2")
                        .arg(path, partial.errorString()));
    }
    // Closed so that libxlsxwriter can open the file by name; the QTemporaryFile object still
    // removes it when destroyed, unless auto-removal is switched off.
    partial.close();
    // libxlsxwriter takes a C path, so the name is encoded the way the local file system expects.
    const QByteArray temporary = QFile::encodeName(partial.fileName());
    lxw_workbook_options options{};
    // In constant-memory mode each row is flushed as the next one starts, so rows must be written
    // in increasing order, as writeRow does by only ever incrementing row.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* const workbook = workbook_new_opt(temporary.constData(), &options);
    if (!workbook) FailXlsx(path, LXW_ERROR_CREATING_XLSX_FILE);
    lxw_worksheet* const sheet = workbook_add_worksheet(workbook, "Hits");
    lxw_row_t row = 0;
    const auto writeRow = [&](const QStringList& cells) {
        for (qsizetype column = 0; column < cells.size(); ++column) {
            const QByteArray text = cells[column].toUtf8();
            const lxw_error error = worksheet_write_string(
                sheet, row, static_cast<lxw_col_t>(column), text.constData(), nullptr);
            if (error != LXW_NO_ERROR) {
                // The workbook is closed before the throw; the partial file is then removed by the
                // QTemporaryFile destructor.
                workbook_close(workbook);
                FailXlsx(path, error);
            }
        }
        ++row;
    };
    writeRow(Header(model));
    const int columns = model.columnCount();
    // A failing cell throws out of this callback and through ForEachRow, abandoning the export.
    const int64_t written = model.ForEachRow([&](const HitList::Row& hit) {
        QStringList cells;
        for (int column = 0; column < columns; ++column) cells << HitListModel::Text(hit, column);
        writeRow(cells);
    });
    if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) {
        FailXlsx(path, error);
    }
    // Any existing target is removed first, because QFile::rename does not overwrite.
    QFile::remove(path);
    if (!QFile::rename(partial.fileName(), path)) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the file \"%1\" cannot be written").arg(path));
    }
    // After the rename the temporary name no longer exists, so auto-removal is switched off and
    // destruction removes nothing.
    partial.setAutoRemove(false);
    return written;
}

int64_t HitListExport::WriteCsv(const HitListModel& model, const QString& path) {
    // QSaveFile writes to a file of its own and replaces path only on commit; if an Error is
    // thrown first, the target stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) Fail(file);
    const int columns = model.columnCount();
    if (file.write(CsvLine(Header(model))) < 0) Fail(file);
    const int64_t written = model.ForEachRow([&](const HitList::Row& row) {
        QStringList fields;
        for (int column = 0; column < columns; ++column) {
            fields << HitListModel::Text(row, column);
        }
        if (file.write(CsvLine(fields)) < 0) Fail(file);
    });
    // commit can still fail while the file is finished and renamed, and that failure is reported
    // like a failed write.
    if (!file.commit()) Fail(file);
    return written;
}

}  // namespace qvsearch::host
