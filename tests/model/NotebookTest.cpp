/*
 * Tests, run once per database backend through QVSEARCH_INSTANTIATE_DATABASE_TEST, what a notebook
 * opened through HostModelTest offers: the framework's user, access mode and collection types,
 * lookup of searches, the lifetime of named and unnamed sessions and their hit rows, refusal of
 * unknown logins, release of component objects on close, verbatim logging, and stored
 * configuration handed to components. Each test opens its own notebooks and uses Db() directly,
 * either to seed rows the notebook must then see or to check what the notebook left behind. A
 * second fixture checks that closing one of several notebooks in one program leaves the others
 * usable.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/model/ComponentLibrary.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "host/model/HostSession.h"
#include "host/model/ObjectCache.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"
#include "qvsearch/IQVSectionCell.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::hosttest {
namespace {

using host::Notebook;

class NotebookTest : public HostModelTest {};

TEST_P(NotebookTest, FrameworkGivesTheNotebooksUserTypesAndOwner) {
    // With no arguments OpenNotebook gives a notebook for kAda in access mode 2, as the assertions
    // below require.
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    host::Framework& framework = notebook->GetFramework();
    EXPECT_EQ(framework.UserKey(), kAda);
    EXPECT_EQ(framework.AccessMode(), 2);
    EXPECT_EQ(framework.AccessViewName(), QStringLiteral("qvv_collection_access"));
    EXPECT_EQ(framework.Session()->Key(), notebook->Session().Key());
    EXPECT_EQ(framework.Database()->DatabaseKind(), Kind());
    EXPECT_EQ(framework.OwnerCollectionTypeKey(), kPersonType);
    EXPECT_EQ(framework.CollectionCreationValue(), QVariant(kLovelace));

    const std::shared_ptr<IQVCollectionTypes> types = framework.CollectionTypes();
    // Item is 1-based over the five types: Item(1) is the person type and Item(6), one past the
    // end, yields nullptr rather than throwing.
    ASSERT_EQ(types->Count(), 5);
    EXPECT_EQ(types->Item(1)->Key(), kPersonType);
    EXPECT_EQ(types->Item(2)->Name(), QStringLiteral("Experiment"));
    EXPECT_EQ(types->Item(6), nullptr);
    // ItemByKey takes the key as text; key "20" names a collection rather than a type, and
    // "twelve" is not a number, yet both only give nullptr.
    EXPECT_EQ(types->ItemByKey(QStringLiteral("12"))->Name(), QStringLiteral("Search Form"));
    EXPECT_EQ(types->ItemByKey(QStringLiteral("20")), nullptr);  // a collection, not a type
    EXPECT_EQ(types->ItemByKey(QStringLiteral("twelve")), nullptr);
    EXPECT_EQ(types->ItemByName(QStringLiteral("Saved Collection Search Results"))->Key(),
              kSavedCollectionResultsType);
    // Name lookup is case-sensitive: "experiment" finds nothing although item 2 is "Experiment".
    EXPECT_EQ(types->ItemByName(QStringLiteral("experiment")), nullptr);

    const std::shared_ptr<IQVDate> date = framework.NewDate();
    // A new date starts at ZeroDate() with a bias of 0.
    EXPECT_EQ(date->Value(), ZeroDate());
    EXPECT_EQ(date->Bias(), 0);
}

TEST_P(NotebookTest, FindsSearchesByKeyAndTitle) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<host::HostSearch> search = MakeSearch(*notebook);
    // Both lookups must return the very shared object MakeSearch made, since shared_ptr equality
    // compares pointers.
    EXPECT_EQ(notebook->SearchByTitle(QStringLiteral("Experiments by name")), search);
    EXPECT_EQ(notebook->SearchByKey(search->Key()), search);
    ASSERT_EQ(notebook->Searches().size(), 1u);
    EXPECT_EQ(notebook->Searches()[0].engineClass,
              QStringLiteral("QVSearchEngine9.CollectionSearchEngine"));
    // Unlike the collection type lookups, an unknown search title or key throws Error instead of
    // returning null.
    EXPECT_THROW(notebook->SearchByTitle(QStringLiteral("Nothing")), Error);
    EXPECT_THROW(notebook->SearchByKey(search->Key() + 1), Error);
}

TEST_P(NotebookTest, ANamedSessionAndItsHitsOutliveTheNotebook) {
    int32_t key = 0;
    {
        const std::unique_ptr<Notebook> first =
            OpenNotebook(QStringLiteral("ada"), 2, QStringLiteral("cli"));
        EXPECT_FALSE(first->Session().WasResumed());
        key = first->Session().Key();
        // The hit row is written straight into the table, so the later count shows it survived the
        // first notebook's destruction.
        Db().Execute(QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, "
                                    "section_key) VALUES(%1, %2, NULL)")
                         .arg(key)
                         .arg(kAlpha));
    }
    {
        const std::unique_ptr<Notebook> again =
            OpenNotebook(QStringLiteral("ada"), 2, QStringLiteral("cli"));
        // The same login and session name reopen the stored session: WasResumed is true and the
        // key is unchanged.
        EXPECT_TRUE(again->Session().WasResumed());
        EXPECT_EQ(again->Session().Key(), key);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists WHERE session_key = %1")
                            .arg(key)),
                  1);
        // Another user's session of the same name is another session.
        const std::unique_ptr<Notebook> bob =
            OpenNotebook(QStringLiteral("bob"), 2, QStringLiteral("cli"));
        EXPECT_NE(bob->Session().Key(), key);
        // Ending the session explicitly deletes its hit rows (counted as 0 below), and the next
        // open under that name starts a new, unresumed session.
        again->EndSession();
    }
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists WHERE session_key = %1").arg(key)),
        0);
    const std::unique_ptr<Notebook> fresh =
        OpenNotebook(QStringLiteral("ada"), 2, QStringLiteral("cli"));
    EXPECT_FALSE(fresh->Session().WasResumed());
    EXPECT_NE(fresh->Session().Key(), key);
}

TEST_P(NotebookTest, AnUnnamedSessionEndsWithItsNotebook) {
    int32_t key = 0;
    {
        const std::unique_ptr<Notebook> notebook = OpenNotebook();
        key = notebook->Session().Key();
        // While the notebook is open its unnamed session row has ended NULL.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_sessions WHERE primary_key = %1 "
                                       "AND ended IS NULL")
                            .arg(key)),
                  1);
    }
    // Destroying the notebook marked the session ended, so the next unnamed open gets a different
    // key.
    EXPECT_TRUE(host::HostSession::IsEnded(Db(), key));
    EXPECT_NE(OpenNotebook()->Session().Key(), key);
}

TEST_P(NotebookTest, UnknownLoginIsRefused) {
    // An unknown login makes OpenNotebook throw, and the error's description must name the login.
    test::ExpectError(
        [&] { OpenNotebook(QStringLiteral("mallory")); },
        {.description = QStringLiteral("there is no user with the login \"mallory\"")});
}

TEST_P(NotebookTest, ClosingLeavesNoComponentObjectAlive) {
    {
        // Access mode 1 here; the search below creates component objects so the live count is
        // above zero while the notebook lives.
        const std::unique_ptr<Notebook> notebook = OpenNotebook(QStringLiteral("ada"), 1);
        const std::shared_ptr<host::HostSearch> search = MakeSearch(*notebook);
        pugi::xml_document criteria;
        notebook->Editor().SetCellCriteria(
            *FirstSection(*search), kCollectionField,
            Parse(criteria, NameCriteria(QStringLiteral("contains"), QStringLiteral("a"))));
        search->Engine()->Search(nullptr);
        EXPECT_GT(notebook->Library().LiveObjectCount(), 0);
        EXPECT_FALSE(notebook->Library().CanUnloadNow());
    }
    // After the notebook is gone, a library loaded afresh must report no live objects and allow
    // unloading.
    const std::shared_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load();
    EXPECT_EQ(library->LiveObjectCount(), 0);
    EXPECT_TRUE(library->CanUnloadNow());
}

// Each Log call becomes one line ending in a newline: an empty string gives an empty line, and the
// non-ASCII text is read back as UTF-8 unchanged.
TEST_P(NotebookTest, LogLinesGoToTheLogFileVerbatim) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    host::Notebook::Options options;
    options.login = QStringLiteral("ada");
    options.logPath = dir.filePath(QStringLiteral("qvsearch.log"));
    {
        const std::unique_ptr<Notebook> notebook = Notebook::Open(Settings(), options);
        notebook->GetFramework().Log(QStringLiteral("search complete"));
        notebook->GetFramework().Log(QString());
        notebook->GetFramework().Log(QStringLiteral("Title: Ä"));
    }
    QFile log(options.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()), QStringLiteral("search complete\n\nTitle: Ä\n"));
}

// A host that does not let the component read the database hands engines and fields their
// stored configuration at initialisation; without it an engine would lose its target type and a
// domain field its domain.
TEST_P(NotebookTest, ComponentsThatMayNotReadTheDatabaseGetTheirStoredConfiguration) {
    // Section type 2 gets a domain field at position 1 whose stored configuration names collection
    // type 11.
    Db().Execute(QStringLiteral(
        "INSERT INTO eln_section_types(primary_key, name) VALUES (2, 'Domain form')"));
    Db().Execute(QStringLiteral(
        "INSERT INTO eln_fields(primary_key, section_type_key, position, name, field_type,"
        " class_name, config_xml) VALUES (201, 2, 1, 'Domain', 'Search Criterion',"
        " 'QVSearchEngine9.CTypeDomainField',"
        " '<cTypeDomainField><collectionType key=\"11\"/></cTypeDomainField>')"));
    int32_t searchKey = 0;
    {
        const std::unique_ptr<Notebook> writer = OpenNotebook();
        searchKey = MakeSearch(*writer)->Key();
    }
    // The engine's configuration is written after the writer notebook closed, so bob's notebooks
    // can only learn target type 11 from the stored row.
    Db().Execute(QStringLiteral("UPDATE eln_searches SET config_xml = "
                                "'<collectionSearchEngine><targetCollectionType key=\"11\"/>"
                                "</collectionSearchEngine>' WHERE primary_key = %1")
                     .arg(searchKey));

    // Both access modes are checked, so key 11 must reach the engine and the field whether or not
    // the component may read the database itself.
    for (const int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const std::unique_ptr<Notebook> notebook = OpenNotebook(QStringLiteral("bob"), mode);
        pugi::xml_document written;
        const pugi::xml_node root = written.append_child("written");
        notebook->SearchByKey(searchKey)->Engine()->QVObject()->XMLAppendData(
            root, QStringLiteral("storage"));
        const std::shared_ptr<host::HostFieldDef> field =
            std::dynamic_pointer_cast<host::HostFieldDef>(
                notebook->GetFramework().Objects().SectionType(2)->Field(1));
        ASSERT_NE(field, nullptr);
        // Tag() gives the field's component object, which writes its configuration into the same
        // root as the engine's.
        field->Tag()->QVObject()->XMLAppendData(root, QStringLiteral("storage"));
        // The XPath reads back the target type the engine wrote; "11" proves the stored
        // configuration reached it.
        EXPECT_STREQ(root.select_node("collectionSearchEngine/targetCollectionType/@key")
                         .attribute()
                         .value(),
                     "11");
        EXPECT_STREQ(root.select_node("cTypeDomainField/collectionType/@key").attribute().value(),
                     "11");
    }
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(NotebookTest);

}  // namespace
}  // namespace qvsearch::hosttest

namespace qvsearch::hosttest {
namespace {

// Several notebooks in one program (a window beside a command, several workers): closing one
// leaves the component library of the others loaded.
class NotebooksInOneProgramTest : public HostModelTest {};

TEST_P(NotebooksInOneProgramTest, ClosingOneLeavesTheOthersWorking) {
    std::unique_ptr<host::Notebook> first = OpenNotebook();
    const std::unique_ptr<host::Notebook> second = OpenNotebook(QStringLiteral("bob"));
    // The first notebook closes before the second does any work, so the second must still build a
    // search with its "Criteria" section.
    first.reset();
    const std::shared_ptr<host::HostSearch> search = MakeSearch(*second);
    EXPECT_EQ(FirstSection(*search)->Name(), QStringLiteral("Criteria"));
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(NotebooksInOneProgramTest);

}  // namespace
}  // namespace qvsearch::hosttest
