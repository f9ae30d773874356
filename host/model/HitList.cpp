#include "host/model/HitList.h"

#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostSession.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("HitList");

// The state of a collection now: the target of its latest transition, else its type's first
// state. %1 is the visibility condition of a section hit.
const char* const kHitsQuery =
    "SELECT h.collection_key, c.name, t.name, o.name, "
    " (SELECT MIN(v.action_date) FROM qva_versions v WHERE v.collection_key = h.collection_key),"
    " COALESCE((SELECT st.name FROM qva_versions v, eln_transition_types tt, eln_states st"
    "   WHERE v.collection_key = h.collection_key AND tt.primary_key = v.transition_type_key"
    "   AND st.primary_key = tt.target_state_key"
    "   ORDER BY v.action_date DESC, v.primary_key DESC LIMIT 1),"
    "  (SELECT MIN(st.name) FROM eln_states st WHERE st.collection_type_key ="
    "   c.collection_type_key AND st.position = 1)),"
    " h.section_key, s.name"
    " FROM eln_hit_lists h"
    " JOIN eln_collections c ON c.section_set_key = h.collection_key"
    " JOIN eln_collections t ON t.section_set_key = c.collection_type_key"
    " LEFT JOIN eln_collections o ON o.section_set_key = c.owner_key"
    " LEFT JOIN eln_sections s ON s.primary_key = h.section_key"
    " WHERE h.session_key = :sesKey AND (h.section_key IS NULL OR %1)"
    " ORDER BY h.collection_key, h.section_key";

}  // namespace

QString HitList::VisibleCondition() const {
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM %1 a WHERE a.collection_key = h.collection_key"
               " AND a.grantee_key = :uKey)")
        .arg(mFramework.AccessViewName());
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

int64_t HitList::Read(std::optional<int64_t> limit, const std::function<void(const Row&)>& visit) {
    const std::unique_ptr<SqlCursor> cursor = mFramework.HostDatabase().OpenCursor(
        QString::fromLatin1(kHitsQuery).arg(VisibleCondition()),
        {{QStringLiteral(":sesKey"), mFramework.HostSessionObject().Key()},
         {QStringLiteral(":uKey"), mFramework.UserKey()}},
        kSource + QStringLiteral(".Read"));
    int64_t visited = 0;
    SqlResult::Row values;
    while ((!limit || visited < *limit) && cursor->Next(values)) {
        Row row;
        row.collectionKey = values.at(0).toInt();
        row.collection = values.at(1).toString();
        row.type = values.at(2).toString();
        row.owner = values.at(3).toString();
        row.created = values.at(4);
        row.state = values.at(5).toString();
        if (!values.at(6).isNull()) row.sectionKey = values.at(6).toInt();
        row.section = values.at(7).toString();
        visit(row);
        ++visited;
    }
    return visited;
}

}  // namespace qvsearch::host
