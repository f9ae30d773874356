/*
 * Writes a Notebook and the search-form scaffolding into the host database inside one transaction.
 * Write inserts each Notebook member table by table through Insert, which turns a column list and
 * matching values into one parameterised INSERT, then calls WriteFormTypes to add the Search Form
 * collection and, per layout, one section type with its criteria fields. Any exception rolls the
 * transaction back and is rethrown.
 */
#include "oracle/NotebookWriter.h"

#include <QStringList>
#include <QVariantList>

#include "host/db/Database.h"

namespace qvsearch::oracle {
namespace {

// An absent key becomes a null QVariant, the NULL bound for that column; a present one binds as
// the integer.
QVariant Optional(const std::optional<int32_t>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant Optional(const std::optional<QString>& value) {
    // A present empty annotation is the empty text, not NULL.
    return value ? QVariant(value->isNull() ? QString(QLatin1String("")) : *value) : QVariant();
}

}  // namespace

// Each column name prefixed with ':' serves both as the parameter name and, through
// ParameterMarker, as the placeholder text the database expects, so SQL and bound values stay
// paired by name. values must hold at least as many items as columns, in the same order; e.g.
// eln_groups with (primary_key, name) becomes INSERT INTO eln_groups(primary_key, name)
// VALUES(<marker of :primary_key>, <marker of :name>).
void NotebookWriter::Insert(const QString& table, const QStringList& columns,
                            const QVariantList& values) {
    QStringList markers;
    Params params;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString name = QLatin1Char(':') + columns[i];
        markers << mDatabase.ParameterMarker(name);
        params.emplace_back(name, values[i]);
    }
    mDatabase.Execute(
        QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
            .arg(table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
        params);
}

// Table order: users, groups and memberships, then collections, states, transition types,
// versions, the note section type, sections, grants and last the form types, so each section is
// written after the section type and versions it refers to.
void NotebookWriter::Write(const Notebook& notebook, const std::vector<FormLayout>& layouts) {
    mDatabase.BeginTrans();
    try {
        for (const auto& [key, user] : notebook.users) {
            Insert(QStringLiteral("eln_users"),
                   {QStringLiteral("primary_key"), QStringLiteral("login"),
                    QStringLiteral("first_name"), QStringLiteral("last_name")},
                   {key, user.login, user.login, user.lastName});
        }
        for (const auto& [key, name] : notebook.groups) {
            Insert(QStringLiteral("eln_groups"),
                   {QStringLiteral("primary_key"), QStringLiteral("name")}, {key, name});
        }
        for (const auto& [group, user] : notebook.groupMembers) {
            Insert(QStringLiteral("eln_group_members"),
                   {QStringLiteral("group_key"), QStringLiteral("user_key")}, {group, user});
        }
        for (const auto& [key, collection] : notebook.collections) {
            Insert(QStringLiteral("eln_collections"),
                   {QStringLiteral("section_set_key"), QStringLiteral("collection_type_key"),
                    QStringLiteral("name"), QStringLiteral("owner_key")},
                   {key, collection.typeKey, collection.name, collection.ownerKey});
        }
        for (const auto& [key, state] : notebook.states) {
            Insert(QStringLiteral("eln_states"),
                   {QStringLiteral("primary_key"), QStringLiteral("collection_type_key"),
                    QStringLiteral("name"), QStringLiteral("position")},
                   {key, state.typeKey, state.name, state.position});
        }
        for (const auto& [key, transition] : notebook.transitionTypes) {
            Insert(QStringLiteral("eln_transition_types"),
                   {QStringLiteral("primary_key"), QStringLiteral("collection_type_key"),
                    QStringLiteral("name"), QStringLiteral("source_state_key"),
                    QStringLiteral("target_state_key")},
                   {key, transition.typeKey, transition.name, Optional(transition.sourceStateKey),
                    transition.targetStateKey});
        }
        for (const auto& [key, version] : notebook.versions) {
            Insert(QStringLiteral("qva_versions"),
                   {QStringLiteral("primary_key"), QStringLiteral("collection_key"),
                    QStringLiteral("action_date"), QStringLiteral("user_key"),
                    QStringLiteral("transition_type_key"), QStringLiteral("annotation"),
                    QStringLiteral("annotation_required"), QStringLiteral("description")},
                   {key, version.collectionKey, version.actionDate, version.userKey,
                    Optional(version.transitionTypeKey), Optional(version.annotation),
                    version.annotationRequired ? 1 : 0, QStringLiteral("oracle")});
        }
        // Key 900 is NotebookGenerator::kNoteSectionTypeKey, the type every section below is
        // given.
        Insert(QStringLiteral("eln_section_types"),
               {QStringLiteral("primary_key"), QStringLiteral("name")},
               {900, QStringLiteral("Notes")});
        for (const auto& [key, section] : notebook.sections) {
            // A section's position equals its own key and its name is "Notes <key>", e.g. section
            // 1003 becomes "Notes 1003" at position 1003.
            Insert(QStringLiteral("eln_sections"),
                   {QStringLiteral("primary_key"), QStringLiteral("collection_key"),
                    QStringLiteral("section_type_key"), QStringLiteral("position"),
                    QStringLiteral("name"), QStringLiteral("version_created"),
                    QStringLiteral("version_deleted")},
                   {key, section.collectionKey, 900, key, QStringLiteral("Notes %1").arg(key),
                    section.versionCreated, Optional(section.versionDeleted)});
        }
        for (const auto& [collection, grantee] : notebook.grants) {
            Insert(QStringLiteral("eln_grants"),
                   {QStringLiteral("collection_key"), QStringLiteral("grantee_key")},
                   {collection, grantee});
        }
        WriteFormTypes(layouts);
        mDatabase.CommitTrans();
    } catch (...) {
        mDatabase.RollbackTrans();
        throw;
    }
}

// For layout i the section type key is 901 + i and its fields get keys 910 + 10·i + position, e.g.
// layout 1 has section type 902 and its domain field, at position 7, key 927.
void NotebookWriter::WriteFormTypes(const std::vector<FormLayout>& layouts) {
    // The Search Form collection uses kSearchFormTypeKey as its own key, its type and its owner
    // alike.
    Insert(QStringLiteral("eln_collections"),
           {QStringLiteral("section_set_key"), QStringLiteral("collection_type_key"),
            QStringLiteral("name"), QStringLiteral("owner_key")},
           {kSearchFormTypeKey, kSearchFormTypeKey, QStringLiteral("Search Form"),
            kSearchFormTypeKey});
    const QStringList fieldColumns = {
        QStringLiteral("primary_key"), QStringLiteral("section_type_key"),
        QStringLiteral("position"),    QStringLiteral("name"),
        QStringLiteral("field_type"),  QStringLiteral("class_name"),
        QStringLiteral("config_xml")};
    for (size_t i = 0; i < layouts.size(); ++i) {
        const int32_t layout = static_cast<int32_t>(i);
        const int32_t typeKey = FormSectionTypeKey(layout);
        Insert(QStringLiteral("eln_section_types"),
               {QStringLiteral("primary_key"), QStringLiteral("name")},
               {typeKey, QStringLiteral("Oracle form %1").arg(layout)});
        struct Field {
            int32_t position;
            const char* name;
            const char* className;
        };
        std::vector<Field> fields = {
            {kJoinField, "Join Type", "JoinTypeField"},
            {kFirstCollectionField, "Collection", "CollectionQueryFactory"},
            {kSecondCollectionField, "More Collection", "CollectionQueryFactory"},
            {kStateField, "State", "StateQueryField"},
            {kTypeField, "Collection Type", "CollectionTypeField"},
        };
        // The five base fields are always written; the unannotated and domain fields are added
        // only when the layout asks for them, so positions 6 and 7 may be absent.
        if (layouts[i].unannotated) {
            fields.push_back({kUnannotatedField, "Unannotated", "UnannotatedQueryField"});
        }
        if (layouts[i].domain) fields.push_back({kDomainField, "Domain", "CTypeDomainField"});
        for (const Field& field : fields) {
            QVariant config;
            // Only the domain field gets configuration, one collectionType element per key of the
            // layout's domain list in order; every other field binds a null config. The domain
            // list is dereferenced only here, where it is set because the domain field was added
            // for it.
            if (field.position == kDomainField) {
                QString xml = QStringLiteral("<cTypeDomainField>");
                for (const int32_t key : *layouts[i].domain) {
                    xml += QStringLiteral("<collectionType key=\"%1\"/>").arg(key);
                }
                config = xml + QStringLiteral("</cTypeDomainField>");
            }
            // class_name is the field class prefixed with QVSearchEngine9., the form
            // SearchFormDomain's LIKE pattern matches for the domain field.
            Insert(
                QStringLiteral("eln_fields"), fieldColumns,
                {FieldKey(layout, field.position), typeKey, field.position,
                 QString::fromUtf8(field.name), QStringLiteral("Search Criterion"),
                 QStringLiteral("QVSearchEngine9.") + QString::fromUtf8(field.className), config});
        }
    }
}

}  // namespace qvsearch::oracle
