/*
 * Builds and readies the benchmark's searches inside a generated notebook. Install inserts three
 * section types with their component fields in one write transaction, then for each kind creates a
 * search through the form editor, adds one section of the matching type and writes each criteria
 * cell that CriteriaOf builds as XML. Prepare later finds a search by its title, sets the refine
 * search's join type cell in memory and creates the engine ahead of measuring. Title links the two
 * steps: Install names searches with it and Prepare looks them up with it, so every kind needs an
 * entry in Kinds.
 */
#include "bench/BenchSearches.h"

#include <QVariant>
#include <map>
#include <pugixml.hpp>

#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/Framework.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/Notebook.h"
#include "host/model/ObjectCache.h"
#include "host/model/SearchFormEditor.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/CriteriaWords.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVSectionCell.h"
#include "qvsearch/Types.h"

namespace qvsearch::bench {

namespace {

// Names of the section types Install creates; SectionTypeOf chooses among them, and SectionTypeKey
// finds them again by name.
const QString kCriteriaType = QStringLiteral("Bench Criteria");
const QString kUnannotatedType = QStringLiteral("Bench Unannotated");
const QString kDomainType = QStringLiteral("Bench Domain");

// Field names serve both as column names when the types are created and as the keys CriteriaOf
// attaches its cells to, so FieldKey can find each field again.
const QString kJoinField = QStringLiteral("Join Type");
const QString kCollectionField = QStringLiteral("Collection");
const QString kStateField = QStringLiteral("State");
const QString kTypeField = QStringLiteral("Collection Type");

// Engine class names given to CreateSearch; only the section access kind gets the section engine.
const QString kCollectionEngine = FullClassName(QStringLiteral("CollectionSearchEngine"));
const QString kSectionEngine = FullClassName(QStringLiteral("SectionSearchEngine"));

// configXml stays a null QVariant for every field except the domain field, which carries the
// config copied from the notebook's own type domain field.
struct FieldSpec {
    QString name;
    QString className;
    QVariant configXml;
};

Error Failure(const QString& description) {
    return {Error::kObjectError, QStringLiteral("BenchSearches"), description};
}

// A null result, whether no row or MIN over no rows, throws a Failure naming what was looked up;
// otherwise the value is converted to int.
int32_t KeyOf(host::Database& database, const QString& sql, const QString& what) {
    const QVariant key = database.QueryValue(sql);
    if (key.isNull()) throw Failure(QStringLiteral("the notebook has no ") + what);
    return key.toInt();
}

// A section type whose columns are component fields, in the order given; the join type comes
// first because the engine reads it from the first section's fields.
void AddSectionType(host::Database& database, const QString& name,
                    const std::vector<FieldSpec>& fields) {
    // Each key comes from NextKey on the open connection, so the caller must already hold the
    // write transaction; the name is bound as a parameter, not spliced into the statement.
    const int32_t typeKey =
        database.NextKey(QStringLiteral("eln_section_types"), QStringLiteral("primary_key"));
    database.Execute(QStringLiteral("INSERT INTO eln_section_types(primary_key, name) VALUES(") +
                         QString::number(typeKey) + QStringLiteral(", ") +
                         database.ParameterMarker(QStringLiteral(":name")) + QLatin1Char(')'),
                     {{QStringLiteral(":name"), name}});
    // The prefix increment numbers the fields from 1, so the join field, always passed first,
    // lands at position 1.
    int32_t position = 0;
    for (const FieldSpec& field : fields) {
        const int32_t fieldKey =
            database.NextKey(QStringLiteral("eln_fields"), QStringLiteral("primary_key"));
        // Keys and position are numbers inlined with arg; name, class name and config are bound as
        // parameters, and every field gets the same field type.
        database.Execute(
            QStringLiteral("INSERT INTO eln_fields(primary_key, section_type_key, position, name, "
                           "field_type, class_name, config_xml) VALUES(%1, %2, %3, ")
                    .arg(fieldKey)
                    .arg(typeKey)
                    .arg(++position) +
                database.ParameterMarker(QStringLiteral(":name")) +
                QStringLiteral(", 'Search Criterion', ") +
                database.ParameterMarker(QStringLiteral(":cls")) + QStringLiteral(", ") +
                database.ParameterMarker(QStringLiteral(":cfg")) + QLatin1Char(')'),
            {{QStringLiteral(":name"), field.name},
             {QStringLiteral(":cls"), field.className},
             {QStringLiteral(":cfg"), field.configXml}});
    }
}

// MIN picks the lowest key if several section types share the name.
int32_t SectionTypeKey(host::Database& database, const QString& name) {
    return KeyOf(database,
                 QStringLiteral("SELECT MIN(primary_key) FROM eln_section_types WHERE name = ") +
                     database.SqlLiteral(name, false),
                 QStringLiteral("section type ") + name);
}

// The field is looked up inside its section type, so equal field names in different types cannot
// clash; a missing type or field throws through KeyOf.
int32_t FieldKey(host::Database& database, const QString& sectionType, const QString& field) {
    return KeyOf(database,
                 QStringLiteral("SELECT primary_key FROM eln_fields WHERE section_type_key = ") +
                     QString::number(SectionTypeKey(database, sectionType)) +
                     QStringLiteral(" AND name = ") + database.SqlLiteral(field, false),
                 QStringLiteral("field ") + field);
}

// Every attribute of a collection query cell with its criteria off; the cell's "xml" data kind
// needs both date attributes.
void CollectionQueryDefaults(pugi::xml_node element) {
    // Every search flag starts off, every comparison starts at is, and every target starts empty;
    // CriteriaOf then overrides only the attributes its kind needs.
    for (const char* name :
         {"isNameSearch", "isOwnersNameSearch", "isCreationDateSearch", "isModifiedDateSearch"}) {
        element.append_attribute(name).set_value("false");
    }
    for (const char* name : {"nameComparison", "OwnersNameComparison", "creationDateComparison",
                             "modifiedDateComparison"}) {
        element.append_attribute(name).set_value(kComparisonIs.data());
    }
    for (const char* name :
         {"nameTarget", "OwnersNameTarget", "creationDateTarget", "modifiedDateTarget"}) {
        element.append_attribute(name).set_value("");
    }
}

// Overwrites an existing attribute instead of appending a second one, which is what lets the
// defaults be replaced.
void Set(pugi::xml_node element, const char* name, const char* value) {
    pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) attribute = element.append_attribute(name);
    attribute.set_value(value);
}

// Each cell owns its own XML document, and cells are held by pointer so the documents are never
// copied.
struct CellCriteria {
    QString field;
    pugi::xml_document document;
};

// The criteria cells of one search kind: (field, element) pairs.
void CriteriaOf(SearchKind kind, std::vector<std::unique_ptr<CellCriteria>>& cells) {
    // Appends a Collection field cell with all defaults set and returns its element, for the case
    // below to fill in.
    const auto collectionQuery = [&cells]() {
        auto cell = std::make_unique<CellCriteria>();
        cell->field = kCollectionField;
        pugi::xml_node element = cell->document.append_child("collectionQuery");
        CollectionQueryDefaults(element);
        cells.push_back(std::move(cell));
        return element;
    };
    switch (kind) {
        // Refine sets the same name criterion as NameContains; the refining itself comes from the
        // join type that Prepare sets.
        case SearchKind::kNameContains:
        case SearchKind::kRefine: {
            pugi::xml_node element = collectionQuery();
            Set(element, "isNameSearch", "true");
            Set(element, "nameComparison", kComparisonContains.data());
            Set(element, "nameTarget", BenchCriteria::NameContains());
            break;
        }
        case SearchKind::kSectionAccess: {
            pugi::xml_node element = collectionQuery();
            Set(element, "isNameSearch", "true");
            Set(element, "nameComparison", kComparisonContains.data());
            Set(element, "nameTarget", BenchCriteria::SectionNameContains());
            break;
        }
        case SearchKind::kOwner: {
            pugi::xml_node element = collectionQuery();
            Set(element, "isOwnersNameSearch", "true");
            Set(element, "OwnersNameComparison", kComparisonIs.data());
            Set(element, "OwnersNameTarget", BenchCriteria::OwnerIs());
            break;
        }
        // The time zone bias attribute is not among the defaults, so it is added here with 0, the
        // bias that BenchCriteria gives these dates.
        case SearchKind::kCreationDate: {
            pugi::xml_node element = collectionQuery();
            Set(element, "isCreationDateSearch", "true");
            Set(element, "creationDateComparison", kComparisonIsAfter.data());
            Set(element, "creationDateTarget", BenchCriteria::CreationAfterLocal());
            Set(element, "creationTimeZoneBias", "0");
            break;
        }
        case SearchKind::kModificationDate: {
            pugi::xml_node element = collectionQuery();
            Set(element, "isModifiedDateSearch", "true");
            Set(element, "modifiedDateComparison", kComparisonIsBefore.data());
            Set(element, "modifiedDateTarget", BenchCriteria::ModificationBeforeLocal());
            Set(element, "modifiedTimeZoneBias", "0");
            break;
        }
        // Both state kinds share the date and bias and differ only in the target state; with a
        // bias of -120, the local 2024-06-30 00:00:00 is 2024-06-29 22:00 UTC, since UTC is local
        // plus the bias.
        case SearchKind::kStateAsOf:
        case SearchKind::kStateFirst: {
            auto cell = std::make_unique<CellCriteria>();
            cell->field = kStateField;
            pugi::xml_node element = cell->document.append_child("stateQuery");
            Set(element, "isSearch", "true");
            Set(element, "nameComparison", kComparisonIs.data());
            Set(element, "targetName",
                kind == SearchKind::kStateAsOf ? BenchCriteria::StateIs()
                                               : BenchCriteria::FirstStateIs());
            Set(element, "targetDate", BenchCriteria::StateAsOfLocal());
            // The number is turned into text such as "-120"; pugixml copies the value, so the
            // temporary byte array may end with the statement.
            Set(element, "timeZoneBias",
                QByteArray::number(BenchCriteria::StateBias()).constData());
            cells.push_back(std::move(cell));
            break;
        }
        case SearchKind::kCollectionType: {
            auto cell = std::make_unique<CellCriteria>();
            cell->field = kTypeField;
            pugi::xml_node element = cell->document.append_child("collectionTypeQuery");
            Set(element, "isSearch", "true");
            Set(element, "nameComparison", kComparisonIs.data());
            Set(element, "targetName", BenchCriteria::CollectionTypeIs());
            cells.push_back(std::move(cell));
            break;
        }
        // The vector stays empty, so Install adds the section without setting any cell.
        case SearchKind::kUnannotated:
        case SearchKind::kTypeDomain:
            break;  // the cell is the criterion
    }
}

// Every kind other than these two shares the criteria type with its four fields.
QString SectionTypeOf(SearchKind kind) {
    switch (kind) {
        case SearchKind::kUnannotated:
            return kUnannotatedType;
        case SearchKind::kTypeDomain:
            return kDomainType;
        default:
            return kCriteriaType;
    }
}

}  // namespace

// Built once on first call; the labels feed Title and so the search titles.
const std::vector<SearchKindDef>& BenchSearches::Kinds() {
    static const std::vector<SearchKindDef> kKinds{
        {SearchKind::kNameContains, "NameContains"},
        {SearchKind::kOwner, "Owner"},
        {SearchKind::kCreationDate, "CreationDate"},
        {SearchKind::kModificationDate, "ModificationDate"},
        {SearchKind::kRefine, "Refine"},
        {SearchKind::kSectionAccess, "SectionAccess"},
        {SearchKind::kStateAsOf, "StateAsOf"},
        {SearchKind::kStateFirst, "StateFirst"},
        {SearchKind::kCollectionType, "CollectionType"},
        {SearchKind::kUnannotated, "Unannotated"},
        {SearchKind::kTypeDomain, "TypeDomain"},
    };
    return kKinds;
}

// For example kOwner gives "Benchmark Owner"; a kind without an entry throws.
QString BenchSearches::Title(SearchKind kind) {
    for (const SearchKindDef& def : Kinds()) {
        if (def.kind == kind) return QStringLiteral("Benchmark ") + QLatin1String(def.label);
    }
    throw Failure(QStringLiteral("unknown search kind"));
}

void BenchSearches::Install(host::Notebook& notebook) {
    host::Database& database = notebook.HostDatabase();
    // The domain is read before anything is inserted, so a notebook without a type domain field
    // fails with nothing written; MIN picks one config if several fields exist.
    const QVariant domain = database.ParameterQueryValue(
        QStringLiteral("SELECT MIN(config_xml) FROM eln_fields WHERE class_name = :class"),
        {{QStringLiteral(":class"), FullClassName(QStringLiteral("CTypeDomainField"))}});
    if (domain.isNull()) throw Failure(QStringLiteral("the notebook has no type domain field"));
    const FieldSpec join{kJoinField, FullClassName(QStringLiteral("JoinTypeField")), QVariant()};
    // Keys are taken inside the write transaction that inserts their rows.
    host::WriteTransaction transaction(database);
    AddSectionType(
        database, kCriteriaType,
        {join,
         {kCollectionField, FullClassName(QStringLiteral("CollectionQueryFactory")), QVariant()},
         {kStateField, FullClassName(QStringLiteral("StateQueryField")), QVariant()},
         {kTypeField, FullClassName(QStringLiteral("CollectionTypeField")), QVariant()}});
    AddSectionType(database, kUnannotatedType,
                   {join,
                    {QStringLiteral("Unannotated"),
                     FullClassName(QStringLiteral("UnannotatedQueryField")), QVariant()}});
    AddSectionType(database, kDomainType,
                   {join,
                    {QStringLiteral("Lab Collections"),
                     FullClassName(QStringLiteral("CTypeDomainField")), domain}});
    // Committed before the searches are created, because creating them looks the new types and
    // fields up by name.
    transaction.Commit();

    // The key of the collection type named Search, passed to every CreateSearch call.
    const int32_t searchType =
        KeyOf(database,
              QStringLiteral("SELECT MIN(section_set_key) FROM eln_collection_types WHERE name = "
                             "'Search'"),
              QStringLiteral("collection type Search"));
    host::SearchFormEditor editor = notebook.Editor();
    for (const SearchKindDef& def : Kinds()) {
        const std::shared_ptr<host::HostSearch> search = editor.CreateSearch(
            Title(def.kind), IsSectionSearch(def.kind) ? kSectionEngine : kCollectionEngine,
            searchType);
        const QString sectionType = SectionTypeOf(def.kind);
        const std::shared_ptr<host::HostSection> section = editor.AddSection(
            *search, SectionTypeKey(database, sectionType), QStringLiteral("Criteria"));
        // The cells are rebuilt for each kind, and their documents live until the end of the
        // iteration, after every SetCellCriteria call that reads them.
        std::vector<std::unique_ptr<CellCriteria>> cells;
        CriteriaOf(def.kind, cells);
        for (const std::unique_ptr<CellCriteria>& cell : cells) {
            editor.SetCellCriteria(*section, FieldKey(database, sectionType, cell->field),
                                   cell->document.document_element());
        }
    }
}

std::shared_ptr<host::HostSearch> BenchSearches::Prepare(host::Notebook& notebook,
                                                         SearchKind kind) {
    const std::shared_ptr<host::HostSearch> search = notebook.SearchByTitle(Title(kind));
    if (kind == SearchKind::kRefine) {
        host::Database& database = notebook.HostDatabase();
        // The lowest-keyed section of the refine search that is not deleted, which is the one
        // Install added.
        const QVariant sectionKey = database.QueryValue(
            QStringLiteral("SELECT MIN(primary_key) FROM eln_sections WHERE collection_key = ") +
            QString::number(search->CollectionKey()) +
            QStringLiteral(" AND version_deleted IS NULL"));
        if (sectionKey.isNull()) throw Failure(QStringLiteral("the refine search has no form"));
        const std::shared_ptr<host::HostSection> section =
            notebook.GetFramework().Objects().Section(sectionKey.toInt());
        // Builds an element named joinType with a value attribute holding the refine join type,
        // the form the cell's xml data takes.
        pugi::xml_document join;
        join.append_child("joinType")
            .append_attribute("value")
            .set_value(static_cast<int>(kJoinTypeRefineByCollection));
        // Set in the form as a user sets it before searching; the join type cell stores
        // nothing, so there is nothing to save.
        const std::shared_ptr<IQVSectionCell> cell =
            section->CellByFieldKey(FieldKey(database, kCriteriaType, kJoinField))->ComponentCell();
        // A section without a component cell for the join field throws instead of searching with
        // the default join type.
        if (!cell) throw Failure(QStringLiteral("the refine search has no join type cell"));
        cell->SetData(QStringLiteral("xml"), DataArg(join.document_element()));
    }
    // The engine is created and initialised outside the measured searches.
    search->Engine();
    return search;
}

}  // namespace qvsearch::bench
