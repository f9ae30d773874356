/*
 * Seeds the shared fixture's notebook and gives its tests helpers to open notebooks, build
 * searches and read stored rows. SetUp runs the base fixture's setup and then inserts fixed rows;
 * every key constant in the header names one of those rows. MakeSearch, FirstSection, NameCriteria
 * and Parse are meant to be chained: make a search, take its first section, and hand it the parsed
 * criteria. Count and StoredNameTarget read back through Db(), the test's own connection, and not
 * through a notebook's.
 */
#include "HostModelTest.h"

#include "host/db/Database.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/SearchFormEditor.h"

namespace qvsearch::hosttest {

void HostModelTest::SetUp() {
    // The base setup runs first, so the rows below go in through the connection Db() gives.
    DatabaseTest::SetUp();
    host::Database& db = Db();
    // The section type row comes before the fields that name it through section_type_key 1, and
    // the grants name collections 30 and 31 from the row before them.
    const char* const statements[] = {
        "INSERT INTO eln_users(primary_key, login, first_name, last_name) VALUES"
        " (1, 'ada', 'Ada', 'Lovelace'), (2, 'bob', 'Bob', 'Builder')",
        "INSERT INTO eln_collections(section_set_key, collection_type_key, name, owner_key) VALUES"
        " (10, 10, 'Person', 10), (11, 11, 'Experiment', 10), (12, 12, 'Search Form', 10),"
        " (13, 13, 'Saved Collection Search Results', 10),"
        " (14, 14, 'Saved Section Search Results', 10),"
        " (20, 10, 'Lovelace', 20), (21, 10, 'Builder', 21),"
        " (30, 11, 'Alpha experiment', 20), (31, 11, 'Beta run', 21)",
        "INSERT INTO eln_grants(collection_key, grantee_key) VALUES (30, 1), (31, 1), (31, 2)",
        "INSERT INTO eln_section_types(primary_key, name) VALUES (1, 'Search Form')",
        "INSERT INTO eln_fields(primary_key, section_type_key, position, name, field_type,"
        " class_name, config_xml) VALUES"
        " (101, 1, 1, 'Join Type', 'Search Criterion', 'QVSearchEngine9.JoinTypeField', NULL),"
        " (102, 1, 2, 'Collection', 'Search Criterion',"
        " 'QVSearchEngine9.CollectionQueryFactory', NULL),"
        " (103, 1, 3, 'Notes', 'Text', NULL, NULL)",
    };
    for (const char* statement : statements) db.Execute(QString::fromUtf8(statement));
}

std::unique_ptr<host::Notebook> HostModelTest::OpenNotebook(const QString& login,
                                                            int32_t accessMode,
                                                            const QString& sessionName) {
    host::Notebook::Options options;
    options.login = login;
    options.accessMode = accessMode;
    options.sessionName = sessionName;
    // With the defaults this opens as login "ada", access mode 2 and no session name.
    return host::Notebook::Open(Settings(), options);
}

std::shared_ptr<host::HostSearch> HostModelTest::MakeSearch(host::Notebook& notebook) {
    host::SearchFormEditor editor = notebook.Editor();
    // kSearchFormType is 12, the 'Search Form' collection type that SetUp inserts.
    std::shared_ptr<host::HostSearch> search = editor.CreateSearch(
        QStringLiteral("Experiments by name"),
        QStringLiteral("QVSearchEngine9.CollectionSearchEngine"), kSearchFormType);
    // kFormSectionType is 1, the section type whose fields 101 to 103 SetUp inserts.
    editor.AddSection(*search, kFormSectionType, QStringLiteral("Criteria"));
    return search;
}

std::shared_ptr<host::HostSection> HostModelTest::FirstSection(host::HostSearch& search) {
    const std::shared_ptr<host::HostForm> form = search.HostFormNow();
    // Returns null for a form without sections; otherwise returns the front section.
    if (form->Sections().empty()) return nullptr;
    return form->Sections().front();
}

QString HostModelTest::NameCriteria(const QString& comparison, const QString& target) {
    // The multi-argument arg fills %1 and %2 in one pass, so a target that itself contains "%1" is
    // left as written. For example, ("contains", "Alpha") gives nameComparison="contains"
    // nameTarget="Alpha".
    return QStringLiteral(
               "<collectionQuery isNameSearch=\"true\" nameComparison=\"%1\" nameTarget=\"%2\""
               " isOwnersNameSearch=\"false\" OwnersNameComparison=\"is\" OwnersNameTarget=\"\""
               " isCreationDateSearch=\"false\" creationDateComparison=\"is\""
               " creationDateTarget=\"\" isModifiedDateSearch=\"false\""
               " modifiedDateComparison=\"is\" modifiedDateTarget=\"\"/>")
        .arg(comparison, target);
}

pugi::xml_node HostModelTest::Parse(pugi::xml_document& document, const QString& xml) {
    const QByteArray bytes = xml.toUtf8();
    // A parse failure is a non-fatal expectation that prints the xml; the test goes on, and the
    // element returned is then null.
    EXPECT_TRUE(document.load_buffer(bytes.constData(), bytes.size())) << xml.toStdString();
    return document.document_element();
}

// A NULL result, such as MAX over no rows, converts to 0.
int64_t HostModelTest::Count(const QString& sql) { return Db().QueryValue(sql).toLongLong(); }

QString HostModelTest::StoredNameTarget(int32_t sectionKey) {
    const QVariant target = Db().QueryValue(
        QStringLiteral("SELECT name_target FROM eln_collection_queries WHERE section_key = %1"
                       " AND field_key = %2")
            .arg(sectionKey)
            .arg(kCollectionField));
    // A NULL column becomes an empty string rather than any converted text.
    return target.isNull() ? QString() : target.toString();
}

}  // namespace qvsearch::hosttest
