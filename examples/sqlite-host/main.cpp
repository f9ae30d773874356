// An example host of the notebook search component: a program of its own, with the SQLite C API
// and no Qt SQL or widgets, that
//   1. creates a notebook of the reference schema from the installed schema script and writes a
//      few collections and one stored search into it (a form with a name criterion),
//   2. runs the stored search, then changes the criterion and runs it again, refining the first
//      hits (a join), and lists the hits of the session after each search,
//   3. terminates every component object in order and checks that none is left alive.
//
//   example_host [notebook.db [schema.sql]]
//
// The component's objects are made by class name through the library's class factory; the host
// objects they need are in HostModel.h, the database object in SqliteDatabase.h.
#include <qvsearch/ClassFactory.h>
#include <qvsearch/Error.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <pugixml.hpp>

#include "HostModel.h"
#include "SqliteDatabase.h"

using qvsearch::DataArg;
using qvsearch::Error;

namespace {

constexpr int32_t kUser = 1;
constexpr int32_t kSession = 1;
constexpr int32_t kOwnerType = 3;
constexpr int32_t kSearch = 1;
constexpr int32_t kFormAction = 100;  // the version of the form collection its criteria belong to

// The notebook's rows: collection types, an owner, five experiments the user may see, and a
// stored search whose form has one section with a name criterion and a join field.
const char* const kNotebook = R"sql(
INSERT INTO eln_users VALUES (1, 'mcurie', 'Marie', 'Curie');
INSERT INTO eln_collections VALUES (1, 1, 'Experiment', 30), (2, 2, 'Search', 30),
    (3, 3, 'Person', 30), (30, 3, 'Curie', 30),
    (11, 1, 'Phosphate buffer pH 7.4', 30), (12, 1, 'Tris buffer pH 8.0', 30),
    (13, 1, 'Phosphate titration', 30), (14, 1, 'Protein assay', 30),
    (15, 1, 'Buffer exchange by dialysis', 30), (20, 2, 'Search form', 30);
INSERT INTO eln_grants VALUES (11, 1), (12, 1), (13, 1), (14, 1), (15, 1), (20, 1);
INSERT INTO qva_versions(primary_key, collection_key, action_date, user_key, description)
VALUES (1, 11, '2024-05-02 09:00:00', 1, 'created'), (2, 12, '2024-05-03 09:00:00', 1, 'created'),
    (3, 13, '2024-05-06 09:00:00', 1, 'created'), (4, 14, '2024-05-07 09:00:00', 1, 'created'),
    (5, 15, '2024-05-08 09:00:00', 1, 'created'),
    (100, 20, '2024-05-09 09:00:00', 1, 'search form');
INSERT INTO eln_section_types VALUES (1, 'Criteria');
INSERT INTO eln_fields(primary_key, section_type_key, position, name, field_type, class_name)
VALUES (1, 1, 1, 'Name', 'Collection Query', 'CollectionQueryFactory'),
    (2, 1, 2, 'Join', 'Join Type', 'JoinTypeField');
INSERT INTO eln_sections VALUES (200, 20, 1, 1, 'Criteria', 100, NULL);
INSERT INTO eln_searches VALUES (1, 20, 'Buffer search', 'CollectionSearchEngine', NULL);
INSERT INTO eln_collection_queries(section_key, field_key, is_name_search, name_comparison,
    name_target, is_owners_name_search, is_creation_date_search, is_modified_date_search)
VALUES (200, 1, 1, 'contains', 'buffer', 0, 0, 0);
INSERT INTO eln_sessions(primary_key, user_key, name, started)
VALUES (1, 1, 'example', '2024-05-10 08:00:00');
)sql";

QString ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(Error::kObjectError, QStringLiteral("ReadFile"),
                    QStringLiteral("cannot read ") + path);
    }
    return QString::fromUtf8(file.readAll());
}

// The session's hits, as the component left them in eln_hit_lists.
void PrintHits(SqliteDatabase& database, const char* title) {
    const auto hits = database.OpenParameterRecordset(
        "SELECT c.section_set_key AS collection_key, c.name AS name"
        " FROM eln_hit_lists h, eln_collections c"
        " WHERE h.session_key = :session AND c.section_set_key = h.collection_key"
        " ORDER BY c.name",
        {{":session", kSession}});
    std::printf("%s:\n", title);
    for (; !hits->AtEnd(); hits->MoveNext()) {
        std::printf("  %d %s\n", hits->Field("collection_key").toInt(),
                    qPrintable(hits->Field("name").toString()));
    }
}

// Changes a cell's criteria in memory (not saved to the notebook) from an XML element.
void SetCriteria(const std::shared_ptr<qvsearch::IQVSectionCell>& cell, const char* xml) {
    pugi::xml_document document;
    document.load_string(xml);
    cell->SetData(QStringLiteral("xml"), DataArg(document.document_element()));
}

void Run(const qvsearch::IQVClassFactory& factory, const QString& notebookPath,
         const QString& schemaPath) {
    QFile::remove(notebookPath);
    const std::shared_ptr<SqliteDatabase> database = SqliteDatabase::Open(notebookPath);
    database->RunScript(ReadFile(schemaPath));
    // Criteria rows are written inside an action: their audit triggers record its key.
    database->SetCurrentAction(kFormAction);
    database->RunScript(QString::fromUtf8(kNotebook));
    database->SetCurrentAction(std::nullopt);

    const auto framework =
        std::make_shared<ExampleFramework>(database, kUser, kSession, kOwnerType);
    const std::shared_ptr<ExampleSearch> search =
        ExampleSearch::Load(factory, framework, *database, kSearch);
    try {
        // The stored criteria: name contains "buffer".
        search->Engine()->Search(nullptr);
        PrintHits(*database, "stored search, name contains \"buffer\"");

        // New criteria, joined with the session's hits: refine them by collection.
        SetCriteria(search->Cell(QStringLiteral("Name")),
                    "<collectionQuery isNameSearch='true' nameComparison='starts with'"
                    " nameTarget='Phosphate'/>");
        SetCriteria(search->Cell(QStringLiteral("Join")), "<joinType value='1'/>");
        search->Engine()->Search(nullptr);
        PrintHits(*database, "refined by name starts with \"Phosphate\"");
    } catch (...) {
        // Skipping Terminate would leave the component's objects and the host's alive.
        search->Terminate();
        throw;
    }
    search->Terminate();
}

}  // namespace

int main(int argc, char** argv) {
    const QString notebookPath =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath("qvsearch-example.db");
    const QString schemaPath =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(QVSEARCH_SCHEMA_FILE);
    // The library stays loaded for the life of the process; its class factory is valid as long.
    const qvsearch::IQVClassFactory* factory = DllGetClassObject();
    try {
        Run(*factory, notebookPath, schemaPath);
    } catch (const Error& error) {
        std::fprintf(stderr, "error %s\n", qPrintable(error.ToString()));
        return 1;
    }
    std::printf("terminated; live component objects: %lld\n",
                static_cast<long long>(factory->LiveObjectCount()));
    return factory->CanUnloadNow() ? 0 : 1;
}
