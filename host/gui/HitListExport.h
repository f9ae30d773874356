#pragma once

#include <QString>
#include <cstdint>

namespace qvsearch::host {

class HitListModel;

// Writes every hit of a results list to a file a spreadsheet opens, in the order and with the
// columns the list shows: an Excel workbook (XLSX) or CSV (RFC 4180: comma-separated, fields with a
// comma, quote or line break quoted, CRLF line ends) in UTF-8, a header line first. The rows are
// streamed from the database a chunk at a time, so the hits need not fit in memory; the file
// appears complete or not at all.
class HitListExport {
public:
    // Returns the number of hits written; raises Error when they cannot be read or the file
    // cannot be written.
    static int64_t WriteCsv(const HitListModel& model, const QString& path);
    // The same as an Excel workbook (XLSX, one sheet, every cell a text as the list shows it),
    // written row by row in libxlsxwriter's constant-memory mode.
    static int64_t WriteXlsx(const HitListModel& model, const QString& path);
    // WriteXlsx for a path ending in ".xlsx" (in any case), WriteCsv for any other.
    static int64_t Write(const HitListModel& model, const QString& path);
};

}  // namespace qvsearch::host
