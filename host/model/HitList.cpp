#include "host/model/HitList.h"

#include "host/db/Database.h"
#include "host/db/SqlResult.h"
#include "host/model/Framework.h"
#include "host/model/HostSession.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("HitList");

// Values of the hit row h computed per collection: its creation and last modification date
// (UTC) and its state now: the target of its latest transition, else its type's first state.
// The creation is the collection's earliest version (qv_collection_facts keeps it, kFactsJoin).
const char* const kCreated = "f.first_action";
const char* const kFactsJoin =
    " LEFT JOIN qv_collection_facts f ON f.collection_key = h.collection_key";
const char* const kModified =
    "(SELECT MAX(v.action_date) FROM qva_versions v WHERE v.collection_key = h.collection_key)";
const char* const kState =
    "COALESCE((SELECT st.name FROM qva_versions v, eln_transition_types tt, eln_states st"
    "   WHERE v.collection_key = h.collection_key AND NOT v.transition_type_key IS NULL"
    "   AND tt.primary_key = v.transition_type_key"
    "   AND st.primary_key = tt.target_state_key"
    "   ORDER BY v.action_date DESC, v.primary_key DESC LIMIT 1),"
    "  (SELECT MIN(st.name) FROM eln_states st WHERE st.collection_type_key ="
    "   c.collection_type_key AND st.position = 1))";
// The tables of a listed row's columns, each joined to the hit rows h: the collection c, its
// type t and owner o, the section s and its type sty. A sort joins only those it needs.
const char* const kCollectionJoin =
    " JOIN eln_collections c ON c.section_set_key = h.collection_key";
const char* const kTypeJoin =
    " JOIN eln_collections t ON t.section_set_key = c.collection_type_key";
const char* const kOwnerJoin = " LEFT JOIN eln_collections o ON o.section_set_key = c.owner_key";
const char* const kSectionJoin = " LEFT JOIN eln_sections s ON s.primary_key = h.section_key";
const char* const kSectionTypeJoin =
    " LEFT JOIN eln_section_types sty ON sty.primary_key = s.section_type_key";

// The connection's private table of the sorted list: the listed rows by position (0-based).
const char* const kSortedTable =
    "CREATE TEMP TABLE IF NOT EXISTS qv_sorted_hits (position INTEGER PRIMARY KEY,"
    " collection_key INTEGER NOT NULL, section_key INTEGER)";

// The list order of the hit rows h, and its reverse.
const char* const kOrder = " ORDER BY h.collection_key, COALESCE(h.section_key, 0)";
const char* const kReverseOrder =
    " ORDER BY h.collection_key DESC, COALESCE(h.section_key, 0) DESC";

// What a sort orders by: the value of a column, whether it is a text (texts ignore case first,
// then texts that differ in case alone go by their bytes) and the tables it needs beyond the hit
// rows h and their collections c. A computed value (a subquery per hit) is named once in the
// terms, since the backends compute it where it is named: the state's names differ in more than
// case, so it needs no second term.
struct SortValue {
    QString value;
    bool text = false;
    QString joins;
    bool computed = false;
};

SortValue SortValueOf(HitList::SortColumn column) {
    switch (column) {
        case HitList::SortColumn::kName:
            return {QStringLiteral("c.name"), true, {}};
        case HitList::SortColumn::kType:
            return {QStringLiteral("t.name"), true, QLatin1String(kTypeJoin)};
        case HitList::SortColumn::kOwner:
            return {QStringLiteral("o.name"), true, QLatin1String(kOwnerJoin)};
        case HitList::SortColumn::kCreated:
            return {QLatin1String(kCreated), false, QLatin1String(kFactsJoin)};
        case HitList::SortColumn::kModified:
            return {QLatin1String(kModified), false, {}, true};
        case HitList::SortColumn::kState:
            return {QLatin1String(kState), true, {}, true};
        case HitList::SortColumn::kSection:
            return {QStringLiteral("s.name"), true, QLatin1String(kSectionJoin)};
        case HitList::SortColumn::kSectionType:
            return {QStringLiteral("sty.name"), true,
                    QLatin1String(kSectionJoin) + QLatin1String(kSectionTypeJoin)};
        case HitList::SortColumn::kKey:
            break;
    }
    return {};
}

// The ORDER BY terms of a sort: the value computed once per hit, empty values last on both
// backends (SQLite puts nulls first unless told, PostgreSQL last), then list order for ties.
QString SortTerms(const SortValue& sort) {
    QString terms;
    if (!sort.value.isEmpty()) {
        if (!sort.text) {
            terms = QStringLiteral("%1 NULLS LAST, ").arg(sort.value);
        } else if (sort.computed) {
            terms = QStringLiteral("LOWER(%1) NULLS LAST, ").arg(sort.value);
        } else {
            terms = QStringLiteral("LOWER(%1) NULLS LAST, %1, ").arg(sort.value);
        }
    }
    return terms + QStringLiteral("h.collection_key, COALESCE(h.section_key, 0)");
}

}  // namespace

QString HitList::VisibleCondition() const {
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM %1 a WHERE a.collection_key = h.collection_key"
               " AND a.grantee_key = :uKey)")
        .arg(mFramework.AccessViewName());
}

QString HitList::RowsQuery(const QString& source, const QString& where,
                           const QString& order) const {
    return QStringLiteral(
               "SELECT h.collection_key, c.name, t.name, o.name, %1, %2, h.section_key, s.name,"
               " %3, sty.name")
               .arg(QLatin1String(kCreated), QLatin1String(kState), QLatin1String(kModified)) +
           QStringLiteral(" FROM %1 h").arg(source) + QLatin1String(kCollectionJoin) +
           QLatin1String(kTypeJoin) + QLatin1String(kOwnerJoin) + QLatin1String(kSectionJoin) +
           QLatin1String(kSectionTypeJoin) + QLatin1String(kFactsJoin) + where +
           (order.isEmpty() ? QLatin1String(kOrder) : order);
}

HitList::Row HitList::RowOf(const std::vector<QVariant>& values) {
    Row row;
    row.collectionKey = values.at(0).toInt();
    row.collection = values.at(1).toString();
    row.type = values.at(2).toString();
    row.owner = values.at(3).toString();
    row.created = values.at(4);
    row.state = values.at(5).toString();
    if (!values.at(6).isNull()) row.sectionKey = values.at(6).toInt();
    row.section = values.at(7).toString();
    row.modified = values.at(8);
    row.sectionType = values.at(9).toString();
    return row;
}

HitList::Counts HitList::Count() {
    const SqlResult result = mFramework.HostDatabase().Run(
        QStringLiteral("SELECT COUNT(*), COUNT(h.section_key),"
                       " COUNT(CASE WHEN h.section_key IS NOT NULL AND NOT %1 THEN 1 END)"
                       " FROM eln_hit_lists h WHERE h.session_key = :sesKey")
            .arg(VisibleCondition()),
        {{QStringLiteral(":uKey"), mFramework.UserKey()},
         {QStringLiteral(":sesKey"), mFramework.HostSessionObject().Key()}},
        kSource + QStringLiteral(".Count"), 1);
    const SqlResult::Row& row = result.Rows().at(0);
    return {row.at(0).toLongLong(), row.at(1).toLongLong(), row.at(2).toLongLong()};
}

HitList::Counts HitList::CountAfterWrite() {
    const std::optional<Database::WrittenHits> written =
        mFramework.HostDatabase().TakeWrittenHits(mFramework.HostSessionObject().Key());
    if (!written) return Count();
    // The write's sections were found through the access view: none is hidden.
    return {written->rows, written->sections ? written->rows : 0, 0};
}

int64_t HitList::Read(std::optional<int64_t> limit, const std::function<void(const Row&)>& visit) {
    const std::unique_ptr<SqlCursor> cursor = mFramework.HostDatabase().OpenCursor(
        RowsQuery(QStringLiteral("eln_hit_lists"),
                  QStringLiteral(" WHERE h.session_key = :sesKey AND (h.section_key IS NULL OR ") +
                      VisibleCondition() + QLatin1Char(')'),
                  QString()),
        {{QStringLiteral(":sesKey"), mFramework.HostSessionObject().Key()},
         {QStringLiteral(":uKey"), mFramework.UserKey()}},
        kSource + QStringLiteral(".Read"));
    int64_t visited = 0;
    SqlResult::Row values;
    while ((!limit || visited < *limit) && cursor->Next(values)) {
        visit(RowOf(values));
        ++visited;
    }
    return visited;
}

std::vector<HitList::Row> HitList::ReadPage(const PageStart& start, int64_t limit) {
    if (limit <= 0) return {};
    Params params{{QStringLiteral(":sesKey"), mFramework.HostSessionObject().Key()},
                  {QStringLiteral(":uKey"), mFramework.UserKey()}};
    // The keys of the page first, so that only the rows returned get their columns. Equal keys
    // are included, see PageStart.
    QString keys = QStringLiteral(
                       "(SELECT h.collection_key, h.section_key FROM eln_hit_lists h"
                       " WHERE h.session_key = :sesKey AND (h.section_key IS NULL OR ") +
                   VisibleCondition() + QLatin1Char(')');
    if (start.from) {
        const char* const compare = start.backward ? "<" : ">";
        keys += QStringLiteral(
                    " AND h.collection_key %1= :cKey AND (h.collection_key %1 :cKey2"
                    " OR COALESCE(h.section_key, 0) %1= :secKey)")
                    .arg(QLatin1String(compare));
        params.push_back({QStringLiteral(":cKey"), start.from->collectionKey});
        params.push_back({QStringLiteral(":cKey2"), start.from->collectionKey});
        params.push_back({QStringLiteral(":secKey"), start.from->sectionKey});
    }
    keys += QLatin1String(start.backward ? kReverseOrder : kOrder) +
            QStringLiteral(" LIMIT :lim OFFSET :skip)");
    params.push_back({QStringLiteral(":lim"), static_cast<qlonglong>(limit)});
    params.push_back(
        {QStringLiteral(":skip"), static_cast<qlonglong>(std::max<int64_t>(0, start.skip))});

    const SqlResult result = mFramework.HostDatabase().Run(
        RowsQuery(keys, QString(), QString()), params, kSource + QStringLiteral(".ReadPage"));
    std::vector<Row> rows;
    rows.reserve(result.Rows().size());
    for (const SqlResult::Row& values : result.Rows()) rows.push_back(RowOf(values));
    return rows;
}

int64_t HitList::Sort(SortColumn column) {
    Database& database = mFramework.HostDatabase();
    const QString source = kSource + QStringLiteral(".Sort");
    database.ExecuteNative(QLatin1String(kSortedTable), source);
    database.Run(QStringLiteral("DELETE FROM qv_sorted_hits"), {}, source);
    // Only the tables the sort value needs: every join is a seek per hit.
    const SortValue sort = SortValueOf(column);
    database.Run(
        QStringLiteral("INSERT INTO qv_sorted_hits(position, collection_key, section_key)"
                       " SELECT ROW_NUMBER() OVER (ORDER BY %1) - 1, h.collection_key,"
                       " h.section_key FROM eln_hit_lists h")
                .arg(SortTerms(sort)) +
            QLatin1String(kCollectionJoin) + sort.joins +
            // The collections the user may see, found once rather than once per section hit.
            QStringLiteral(" WHERE h.session_key = :sesKey AND (h.section_key IS NULL OR"
                           " h.collection_key IN (SELECT a.collection_key FROM %1 a"
                           " WHERE a.grantee_key = :uKey))")
                .arg(mFramework.AccessViewName()),
        {{QStringLiteral(":sesKey"), mFramework.HostSessionObject().Key()},
         {QStringLiteral(":uKey"), mFramework.UserKey()}},
        source);
    return database.Run(QStringLiteral("SELECT COUNT(*) FROM qv_sorted_hits"), {}, source, 1)
        .Rows()
        .at(0)
        .at(0)
        .toLongLong();
}

std::vector<HitList::Row> HitList::ReadSorted(int64_t first, int64_t limit) {
    if (limit <= 0) return {};
    const QString source = QStringLiteral(
        "(SELECT position, collection_key, section_key FROM qv_sorted_hits"
        " WHERE position >= :first AND position < :end)");
    const SqlResult result = mFramework.HostDatabase().Run(
        RowsQuery(source, QString(), QStringLiteral(" ORDER BY h.position")),
        {{QStringLiteral(":first"), static_cast<qlonglong>(first)},
         {QStringLiteral(":end"), static_cast<qlonglong>(first + limit)}},
        kSource + QStringLiteral(".ReadSorted"));
    std::vector<Row> rows;
    rows.reserve(result.Rows().size());
    for (const SqlResult::Row& values : result.Rows()) rows.push_back(RowOf(values));
    return rows;
}

std::optional<HitList::Row> HitList::ReadCollection(int32_t collectionKey) {
    const SqlResult result = mFramework.HostDatabase().Run(
        RowsQuery(QStringLiteral("(SELECT CAST(:cKey AS INTEGER) AS collection_key,"
                                 " CAST(NULL AS INTEGER) AS section_key)"),
                  QString(), QString()),
        {{QStringLiteral(":cKey"), collectionKey}}, kSource + QStringLiteral(".ReadCollection"), 1);
    if (result.Rows().empty()) return std::nullopt;
    return RowOf(result.Rows().front());
}

QDateTime HitList::UtcDateTime(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    QDateTime utc;
    if (value.typeId() == QMetaType::QDateTime) {
        // The database gives the stored UTC wall-clock value.
        utc = value.toDateTime();
        utc.setTimeSpec(Qt::UTC);
    } else {
        // SQLite keeps UTC date-times as 'YYYY-MM-DD HH:MM:SS' text, read by position: a list
        // asks for two dates per row it paints. Any other text takes the format's way.
        const QString text = value.toString();
        utc = SqlResult::StoredDateTime(text);
        if (!utc.isValid()) {
            utc = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        utc.setTimeSpec(Qt::UTC);
    }
    return utc;
}

}  // namespace qvsearch::host
