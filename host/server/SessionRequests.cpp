/*
 * Answers the session requests: search runs a stored search, a one-line query or a criteria object
 * into the session's hit list, hits reads it a page at a time, hits.csv streams all of it, and
 * save stores it as a collection. Search checks the body, gets or builds a HostSearch through
 * SearchFormBuilder, sets its join type and runs its engine inside a HitListSearchScope, then
 * counts the list. Hits has two kinds of cursor: "k" keysets for the list's own ascending key
 * order, and "p" positions once HitList::Sort has ordered it. HitsCsv returns a writer that runs
 * after Answer has returned.
 */
#include "host/server/SessionRequests.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <pugixml.hpp>

#include "host/model/FormHold.h"
#include "host/model/HitList.h"
#include "host/model/HitListSearchScope.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SavedResults.h"
#include "host/model/SearchFormBuilder.h"
#include "host/model/SearchHistory.h"
#include "host/model/query/OneLineQuery.h"
#include "host/model/query/QueryError.h"
#include "host/model/query/QuerySearch.h"
#include "host/server/ApiError.h"
#include "host/server/ApiJson.h"
#include "host/server/BodyPipe.h"
#include "host/server/RequestCriteria.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {

namespace {

// The largest limit of a hits page, and the size of each sorted read when hits.csv streams.
constexpr int64_t kMaxPage = 1000;
// A streamed body is handed to the pipe in pieces of about this many bytes.
constexpr qsizetype kCsvPiece = 16 * 1024;

// Defaults to key ascending, the one choice that pages by keyset instead of sorting.
struct SortChoice {
    HitList::SortColumn column = HitList::SortColumn::kKey;
    bool descending = false;
};

// Absent items keep the defaults; the name "status" maps to the state column. An unknown sort or
// order is a 400 quoting at most 100 characters of it.
SortChoice SortOf(const QUrlQuery& query) {
    static const std::array<std::pair<const char*, HitList::SortColumn>, 9> kColumns{{
        {"key", HitList::SortColumn::kKey},
        {"name", HitList::SortColumn::kName},
        {"type", HitList::SortColumn::kType},
        {"owner", HitList::SortColumn::kOwner},
        {"created", HitList::SortColumn::kCreated},
        {"modified", HitList::SortColumn::kModified},
        {"status", HitList::SortColumn::kState},
        {"section", HitList::SortColumn::kSection},
        {"sectionType", HitList::SortColumn::kSectionType},
    }};
    SortChoice choice;
    if (query.hasQueryItem(QStringLiteral("sort"))) {
        const QString name = query.queryItemValue(QStringLiteral("sort"), QUrl::FullyDecoded);
        const auto found = std::find_if(kColumns.begin(), kColumns.end(), [&name](const auto& c) {
            return name == QLatin1String(c.first);
        });
        if (found == kColumns.end()) {
            throw ApiError::BadRequest(QStringLiteral("\"sort\" is key, name, type, owner, "
                                                      "created, modified, status, section or "
                                                      "sectionType, not \"%1\"")
                                           .arg(name.left(100)));
        }
        choice.column = found->second;
    }
    if (query.hasQueryItem(QStringLiteral("order"))) {
        const QString order = query.queryItemValue(QStringLiteral("order"), QUrl::FullyDecoded);
        if (order != QLatin1String("asc") && order != QLatin1String("desc")) {
            throw ApiError::BadRequest(
                QStringLiteral("\"order\" is asc or desc, not \"%1\"").arg(order.left(100)));
        }
        choice.descending = order == QLatin1String("desc");
    }
    return choice;
}

int64_t LimitOf(const QUrlQuery& query) {
    // Defaults to 50; text that is not a whole number, e.g. "10x", or a value outside 1 to 1000 is
    // a 400.
    if (!query.hasQueryItem(QStringLiteral("limit"))) return 50;
    bool ok = false;
    const qlonglong limit =
        query.queryItemValue(QStringLiteral("limit"), QUrl::FullyDecoded).toLongLong(&ok);
    if (!ok || limit < 1 || limit > kMaxPage) {
        throw ApiError::BadRequest(
            QStringLiteral("\"limit\" is a number from 1 to %1").arg(kMaxPage));
    }
    return limit;
}

// Returned, not thrown, so each caller throws it.
ApiError BadCursor() {
    return ApiError::BadRequest(
        QStringLiteral("\"after\" is not a cursor of this listing (use the \"next\" of the page "
                       "before, with the same sort and order)"));
}

// A cursor in list order: "k<collection>.<section>.<seen>", the last key read and how many rows
// of that key have been read (a hit list may hold a row twice).
HitList::PageStart KeyCursor(const QString& text) {
    // E.g. "k12.0.2" gives from {12, 0} and skip 2. A skip below 1 is refused, since Hits only
    // makes such a cursor after reading at least one row of that key.
    if (!text.startsWith(QLatin1Char('k'))) throw BadCursor();
    const QStringList parts = text.mid(1).split(QLatin1Char('.'));
    if (parts.size() != 3) throw BadCursor();
    bool ok[3] = {false, false, false};
    HitList::PageStart start;
    start.from = HitList::Key{parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1])};
    start.skip = parts[2].toLongLong(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || start.skip < 1) throw BadCursor();
    return start;
}

// A cursor in a sorted list: "p<position>", the number of rows read before.
int64_t PositionCursor(const QString& text) {
    bool ok = false;
    const qlonglong position = text.mid(1).toLongLong(&ok);
    // E.g. "p150" starts at row 150 and "p0" at the first row; a "k" cursor, or a negative number,
    // is refused here.
    if (!text.startsWith(QLatin1Char('p')) || !ok || position < 0) throw BadCursor();
    return position;
}

// A CSV field: quoted when it must be; a text a spreadsheet would take for a formula is
// prefixed with an apostrophe.
QByteArray CsvField(const QString& text) {
    QString value = text;
    // The apostrophe goes first, so a prefixed value is quoted as a whole, e.g. "=SUM(A1)" becomes
    // "'=SUM(A1)".
    if (!value.isEmpty() && QStringLiteral("=+-@\t\r").contains(value.front())) {
        value.prepend(QLatin1Char('\''));
    }
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled, e.g. a"b is written as "a""b".
        value = QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                QLatin1Char('"');
    }
    return value.toUtf8();
}

QByteArray CsvLine(const HitList::Row& row) {
    // Dates are written as ISO UTC; an invalid time from HitList::UtcDateTime gives an empty
    // field.
    const auto utc = [](const QVariant& value) {
        const QDateTime t = HitList::UtcDateTime(value);
        return t.isValid() ? t.toString(Qt::ISODate) : QString();
    };
    // The columns follow the header row written in HitsCsv; sectionKey is empty for a row with no
    // section.
    const QStringList fields{QString::number(row.collectionKey),
                             row.collection,
                             row.type,
                             row.owner,
                             utc(row.created),
                             utc(row.modified),
                             row.state,
                             row.sectionKey ? QString::number(*row.sectionKey) : QString(),
                             row.section,
                             row.sectionType};
    QByteArray line;
    for (const QString& field : fields) {
        // A comma goes before each field but the first; line may still be empty after an empty
        // first field, so the address comparison with fields.front() decides.
        if (!line.isEmpty() || &field != &fields.front()) line += ',';
        line += CsvField(field);
    }
    return line + "\r\n";
}

}  // namespace

// Only the third part is checked here; the first two, the session and its key, are not.
bool SessionRequests::Serves(const QStringList& parts) {
    static const QStringList kWhat{QStringLiteral("search"), QStringLiteral("hits"),
                                   QStringLiteral("hits.csv"), QStringLiteral("save")};
    return parts.size() == 3 && kWhat.contains(parts.at(2));
}

// Both hits readings are GET; search and save are POST. Expects at least three parts, as Serves
// ensures.
bool SessionRequests::Allows(const QStringList& parts, const QByteArray& method) {
    const QString& what = parts.at(2);
    const bool reads = what.startsWith(QLatin1String("hits"));
    return method == (reads ? "GET" : "POST");
}

ApiReply SessionRequests::Answer(const QString& what) {
    if (what == QLatin1String("search")) return Search();
    if (what == QLatin1String("hits")) return Hits();
    if (what == QLatin1String("hits.csv")) return HitsCsv();
    // Any other name falls through to Save, so callers pass only names Serves accepted.
    return Save();
}

ApiReply SessionRequests::Search() {
    const QJsonObject body = ApiJson::Object(mRequest.body);
    ApiJson::OnlyMembers(
        body,
        {QStringLiteral("search"), QStringLiteral("asOfVersion"), QStringLiteral("query"),
         QStringLiteral("criteria"), QStringLiteral("level"), QStringLiteral("join"),
         QStringLiteral("timeZone")},
        QStringLiteral("a search request"));
    // Exactly one source: e.g. both "search" and "query" count 2 and neither counts 0, each a 400.
    const int given = (body.contains(QStringLiteral("search")) ? 1 : 0) +
                      (body.contains(QStringLiteral("query")) ? 1 : 0) +
                      (body.contains(QStringLiteral("criteria")) ? 1 : 0);
    if (given != 1) {
        throw ApiError::BadRequest(
            QStringLiteral("a search request gives one of \"search\", \"query\" or \"criteria\""));
    }
    const JoinTypeEnum join =
        RequestCriteria::Join(ApiJson::Text(body, QStringLiteral("join"), 40));
    const QTimeZone zone =
        RequestCriteria::Zone(ApiJson::Text(body, QStringLiteral("timeZone"), 64));

    // One run of a search reads its form once: to set its criteria, its join type and search.
    const FormHold formHold(mNotebook.GetFramework());
    SearchFormBuilder builder(mNotebook);
    std::shared_ptr<HostSearch> search;
    if (body.contains(QStringLiteral("search"))) {
        // A stored search refuses level and timeZone, while asOfVersion below is refused for any
        // other source.
        for (const char* name : {"level", "timeZone"}) {
            if (body.contains(QLatin1String(name))) {
                throw ApiError::BadRequest(
                    QStringLiteral("\"%1\" goes with \"criteria\" or \"query\" (a stored search "
                                   "has its own engine)")
                        .arg(QLatin1String(name)));
            }
        }
        search = StoredSearch(body, builder);
    } else {
        if (body.contains(QStringLiteral("asOfVersion"))) {
            throw ApiError::BadRequest(QStringLiteral("\"asOfVersion\" goes with \"search\""));
        }
        const SearchFormBuilder::Level level =
            RequestCriteria::Level(ApiJson::Text(body, QStringLiteral("level"), 20));
        search =
            body.contains(QStringLiteral("query"))
                ? QuerySearchOf(*ApiJson::Text(body, QStringLiteral("query"), 4000), zone, level)
                : CriteriaSearch(body.value(QStringLiteral("criteria")), zone, level, builder);
    }
    // The join type is set on whichever search the source gave, before it runs.
    builder.SetJoinType(*search, join);
    {
        // The scope gets the asOfVersion, if any, and lives only around the engine's run; its
        // block closes before the list is counted.
        const HitListSearchScope named(mNotebook.HostDatabase(), *search,
                                       ApiJson::Integer(body, QStringLiteral("asOfVersion")));
        search->Engine()->Search(nullptr);
    }
    // The count is taken after the scope has ended; the reply gives the listed rows.
    const HitList::Counts counts = HitList(mNotebook.GetFramework()).CountAfterWrite();
    return ApiJson::Reply(
        QJsonObject{{QStringLiteral("count"), static_cast<qint64>(counts.Listed())},
                    {QStringLiteral("search"), search->Key()},
                    {QStringLiteral("title"), search->Title()}});
}

std::shared_ptr<HostSearch> SessionRequests::StoredSearch(const QJsonObject& body,
                                                          SearchFormBuilder& builder) {
    const QJsonValue which = body.value(QStringLiteral("search"));
    if (!which.isDouble() && !which.isString()) {
        throw ApiError::BadRequest(QStringLiteral("\"search\" is a stored search's key or title"));
    }
    const QString keyOrTitle =
        which.isDouble() ? QString::number(which.toInt()) : which.toString().left(255);
    std::shared_ptr<HostSearch> search = builder.Find(keyOrTitle);
    if (SearchFormBuilder::IsOthersCommandLineSearch(search->Title(), mNotebook.User().login)) {
        throw ApiError::NotFound(QStringLiteral("there is no search \"%1\"").arg(keyOrTitle));
    }
    if (const std::optional<int32_t> version =
            ApiJson::Integer(body, QStringLiteral("asOfVersion"))) {
        SearchHistory history(mNotebook.HostDatabase(), *search);
        // The version must belong to this search before its criteria are loaded into the notebook;
        // any other is a 404.
        if (!history.IsVersionOfSearch(*version)) {
            throw ApiError::NotFound(QStringLiteral("%1 is not a version of the search \"%2\"")
                                         .arg(*version)
                                         .arg(search->Title()));
        }
        history.LoadCriteriaAt(mNotebook, *version);
    }
    return search;
}

std::shared_ptr<HostSearch> SessionRequests::QuerySearchOf(const QString& text,
                                                           const QTimeZone& zone,
                                                           SearchFormBuilder::Level level) {
    OneLineQuery::Options options;
    options.zone = zone;
    std::optional<OneLineQuery> query;
    try {
        query = OneLineQuery::Compile(text, options);
    } catch (const QueryError& error) {
        ApiError refusal = ApiError::BadRequest(error.Description());
        refusal.SetColumn(error.Column());
        throw refusal;
    }
    // An unannotated query is refused only at section level; at collection level it goes on to
    // Prepare.
    if (query->Unannotated() && level == SearchFormBuilder::Level::kSections) {
        throw ApiError::BadRequest(
            QStringLiteral("the unannotated search has a level of its own: leave out \"level\""));
    }
    return QuerySearch(mNotebook).Prepare(*query, level == SearchFormBuilder::Level::kSections);
}

std::shared_ptr<HostSearch> SessionRequests::CriteriaSearch(const QJsonValue& criteria,
                                                            const QTimeZone& zone,
                                                            SearchFormBuilder::Level level,
                                                            SearchFormBuilder& builder) {
    // Exactly one section, as an object; a one-line query is the way to give more.
    if (!criteria.isObject()) {
        throw ApiError::BadRequest(QStringLiteral("\"criteria\" is an object"));
    }
    ApiJson::OnlyMembers(criteria.toObject(), {QStringLiteral("sections")},
                         QStringLiteral("\"criteria\""));
    const QJsonValue sections = criteria.toObject().value(QStringLiteral("sections"));
    if (!sections.isArray() || sections.toArray().size() != 1 ||
        !sections.toArray().first().isObject()) {
        throw ApiError::BadRequest(
            QStringLiteral("\"criteria\" holds \"sections\": a list of one section's criteria "
                           "(a one-line \"query\" makes several)"));
    }
    const RequestCriteria::Section section =
        RequestCriteria::Read(sections.toArray().first().toObject(), zone);
    // Unannotated criteria take the unannotated command line search and ignore level.
    if (section.unannotated) {
        return builder.CommandLineSearch(SearchFormBuilder::Level::kUnannotated);
    }
    const std::shared_ptr<HostSearch> search = builder.CommandLineSearch(level);
    const std::vector<std::shared_ptr<HostSection>> formSections =
        search->HostFormNow()->Sections();
    // The criteria are written as cells XML in zone and set on the first section of the command
    // line search's form, which must have one.
    pugi::xml_document cells;
    section.criteria.AppendCells(cells.append_child("cells"), zone);
    builder.SetCriteria(*formSections.front(), cells.document_element());
    return search;
}

ApiReply SessionRequests::Hits() {
    const QUrlQuery& query = mRequest.query;
    const SortChoice sort = SortOf(query);
    const int64_t limit = LimitOf(query);
    const std::optional<QString> after =
        query.hasQueryItem(QStringLiteral("after"))
            ? std::optional(query.queryItemValue(QStringLiteral("after"), QUrl::FullyDecoded))
            : std::nullopt;
    HitList hits(mNotebook.GetFramework());
    // The total counts every listed row, whatever page is read.
    const int64_t total = hits.Count().Listed();
    std::vector<HitList::Row> rows;
    QJsonValue next = QJsonValue::Null;
    if (sort.column == HitList::SortColumn::kKey && !sort.descending) {
        HitList::PageStart start;
        if (after) start = KeyCursor(*after);
        // One more row than the limit shows whether a page follows without counting, e.g. limit 50
        // reads up to 51 and drops the 51st.
        rows = hits.ReadPage(start, limit + 1);
        if (static_cast<int64_t>(rows.size()) > limit) {
            rows.resize(static_cast<size_t>(limit));
            const HitList::Key last = rows.back().ListKey();
            // Rows of the last key on this page, plus those skipped before when the page began
            // inside that key: e.g. cursor "k7.3.1" and two rows of (7, 3) give "k7.3.3".
            int64_t seen = 0;
            for (const HitList::Row& row : rows) seen += row.ListKey() == last ? 1 : 0;
            if (start.from && *start.from == last) seen += start.skip;
            next =
                QStringLiteral("k%1.%2.%3").arg(last.collectionKey).arg(last.sectionKey).arg(seen);
        }
    } else {
        // Descending reads a window from the end and reverses it: e.g. 120 sorted rows, cursor
        // "p50" and limit 50 read rows 20 to 69, and next is "p100".
        const int64_t sorted = hits.Sort(sort.column);
        const int64_t first = after ? PositionCursor(*after) : 0;
        if (!sort.descending) {
            rows = hits.ReadSorted(first, limit);
        } else {
            const int64_t end = std::max<int64_t>(0, sorted - first);
            const int64_t begin = std::max<int64_t>(0, end - limit);
            rows = hits.ReadSorted(begin, end - begin);
            std::reverse(rows.begin(), rows.end());
        }
        const int64_t read = first + static_cast<int64_t>(rows.size());
        // next stays null once the rows read reach the sorted count.
        if (read < sorted) next = QStringLiteral("p%1").arg(read);
    }
    QJsonArray list;
    for (const HitList::Row& row : rows) list.append(ApiJson::Hit(row));
    return ApiJson::Reply(QJsonObject{{QStringLiteral("total"), static_cast<qint64>(total)},
                                      {QStringLiteral("hits"), list},
                                      {QStringLiteral("next"), next}});
}

ApiReply SessionRequests::HitsCsv() {
    const QUrlQuery& query = mRequest.query;
    for (const QString& name : {QStringLiteral("limit"), QStringLiteral("after")}) {
        if (query.hasQueryItem(name)) {
            throw ApiError::BadRequest(
                QStringLiteral("hits.csv sends every hit: \"%1\" goes with hits").arg(name));
        }
    }
    const SortChoice sort = SortOf(query);
    ApiReply reply;
    reply.contentType = "text/csv; charset=utf-8";
    reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"hits.csv\"");
    // The writer runs after this object may be gone, so it captures the notebook by reference and
    // sort by value, never this.
    Notebook& notebook = mNotebook;
    reply.writeBody = [&notebook, sort](BodyPipe& pipe) {
        QByteArray piece =
            "collectionKey,name,type,owner,created,modified,status,sectionKey,section,"
            "sectionType\r\n";
        // Lines are buffered and written once about 16 KiB has gathered; a failed Write throws,
        // which stops reading further hits.
        const auto add = [&pipe, &piece](const HitList::Row& row) {
            piece += CsvLine(row);
            if (piece.size() < kCsvPiece) return;
            if (!pipe.Write(piece)) {
                throw Error(Error::kObjectError, QStringLiteral("qvsearch serve"),
                            QStringLiteral("the client has gone"));
            }
            piece.clear();
        };
        HitList hits(notebook.GetFramework());
        if (sort.column == HitList::SortColumn::kKey && !sort.descending) {
            // Key ascending reads the list in its own order, without sorting.
            hits.Read(std::nullopt, add);
        } else {
            const int64_t sorted = hits.Sort(sort.column);
            // Sorted rows go in chunks of kMaxPage, taken from the end when descending: e.g. 2500
            // rows read 1500 to 2499, then 500 to 1499, then 0 to 499, each reversed.
            for (int64_t first = 0; first < sorted; first += kMaxPage) {
                const int64_t begin =
                    sort.descending ? std::max<int64_t>(0, sorted - first - kMaxPage) : first;
                const int64_t count = std::min<int64_t>(kMaxPage, sorted - first);
                std::vector<HitList::Row> rows = hits.ReadSorted(begin, count);
                if (sort.descending) std::reverse(rows.begin(), rows.end());
                for (const HitList::Row& row : rows) add(row);
            }
        }
        // The remainder under 16 KiB is written at the end, the header alone when there are no
        // hits.
        if (!piece.isEmpty()) pipe.Write(piece);
    };
    return reply;
}

ApiReply SessionRequests::Save() {
    // An empty or blank body is taken; any other must be an object with no members at all.
    if (!mRequest.body.trimmed().isEmpty()) {
        ApiJson::OnlyMembers(ApiJson::Object(mRequest.body), {}, QStringLiteral("a save request"));
    }
    const std::shared_ptr<HostSearch> search = SearchFormBuilder(mNotebook).SavingSearch();
    const int32_t key = mNotebook.SaveResults(*search);
    // The saved collection's name and count come from SavedResults; when it finds no entry, the
    // name is empty and the count 0.
    const std::optional<SavedResults::Entry> saved =
        SavedResults(mNotebook.GetFramework()).Find(key);
    return ApiJson::Reply(
        QJsonObject{{QStringLiteral("collectionKey"), key},
                    {QStringLiteral("name"), saved ? saved->name : QString()},
                    {QStringLiteral("count"), static_cast<qint64>(saved ? saved->hits : 0)}},
        201);
}

}  // namespace qvsearch::host
