/*
 * Tests how edits are saved. HostCommandBuilder writes save commands into a pugi XML document,
 * Framework::DoCommand runs them, and each run leaves one row in qva_versions that the audit rows
 * in qva_collection_queries point back to. Every test opens a notebook through the HostModelTest
 * fixture, builds a search whose first section has a collection field, and compares row counts
 * read with Count before and after a save. The cases cover a full save, a save that one section's
 * lock refuses part way, a search engine's configuration, and a configuration object saved with no
 * write, which only logs its progress line.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostCommandBuilder.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/SearchFormEditor.h"
#include "host/model/SectionLocks.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"
#include "qvsearch/IQVSectionCell.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::hosttest {
namespace {

using host::HostSearch;
using host::HostSection;
using host::Notebook;

// Adds nothing to HostModelTest; OpenNotebook, MakeSearch, FirstSection, Count and the k-constants
// all come from that fixture.
class SaveCommandTest : public HostModelTest {};

TEST_P(SaveCommandTest, BuilderWritesThePathAndTheDataOfTheObject) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSection> section = FirstSection(*MakeSearch(*notebook));
    const std::shared_ptr<IQVSectionCell> cell =
        section->CellByFieldKey(kCollectionField)->ComponentCell();

    pugi::xml_document commands;
    host::HostCommandBuilder builder;
    // Appending the same object twice gives two saveObject nodes under one save root, so the
    // builder does not merge repeats.
    builder.AppendSaveCommand(cell->QVObject(), commands);
    builder.AppendSaveCommand(cell->QVObject(), commands);
    EXPECT_EQ(commands.select_nodes("/save/saveObject").size(), 2u);
    // The object part addresses the cell by the section's key and the field's key, ending in a tag
    // element; the key is filled into the XPath with arg.
    EXPECT_TRUE(commands.select_node(
        QStringLiteral("/save/saveObject/object/section[@key='%1']/field[@key='%2']/tag")
            .arg(section->Key())
            .arg(kCollectionField)
            .toUtf8()
            .constData()));
    // The data part carries the cell's criteria as a collectionQuery element.
    EXPECT_TRUE(commands.select_node("/save/saveObject/data/collectionQuery"));

    // A document that holds another command takes no save command.
    pugi::xml_document search;
    // Once a document's root is a search command, it takes neither a save command nor a second
    // CreateCommand, and both throw Error.
    builder.CreateCommand(search, QStringLiteral("search"));
    EXPECT_THROW(builder.AppendSaveCommand(cell->QVObject(), search), Error);
    EXPECT_THROW(builder.CreateCommand(search, QStringLiteral("getData")), Error);
}

// Shows that one SetCellCriteria call becomes exactly one version row. That row carries the
// search's collection and the user kAda, and the single audit row for the criterion refers to its
// key.
TEST_P(SaveCommandTest, ASaveRunsInOneActionWhoseKeyTheAuditRowsCarry) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const std::shared_ptr<HostSection> section = FirstSection(*search);
    const int64_t versionsBefore = Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions"));

    pugi::xml_document criteria;
    notebook->Editor().SetCellCriteria(
        *section, kCollectionField,
        Parse(criteria, NameCriteria(QStringLiteral("contains"), QStringLiteral("alpha"))));

    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions")), versionsBefore + 1);
    // MAX(primary_key) picks the new version, since the count check just before shows exactly one
    // row was added; Count also reads single scalar values, not only counts.
    const int64_t action = Count(QStringLiteral("SELECT MAX(primary_key) FROM qva_versions"));
    EXPECT_EQ(Count(QStringLiteral("SELECT collection_key FROM qva_versions WHERE primary_key = %1")
                        .arg(action)),
              search->CollectionKey());
    EXPECT_EQ(
        Count(
            QStringLiteral("SELECT user_key FROM qva_versions WHERE primary_key = %1").arg(action)),
        kAda);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_collection_queries WHERE action_key = "
                                   "%1 AND section_key = %2 AND field_key = %3"
                                   " AND name_target = 'alpha'")
                        .arg(action)
                        .arg(section->Key())
                        .arg(kCollectionField)),
              1);
    EXPECT_EQ(StoredNameTarget(section->Key()), QStringLiteral("alpha"));
    // After the save the component cell reports itself saved, so nothing is left pending.
    EXPECT_TRUE(section->CellByFieldKey(kCollectionField)->ComponentCell()->Saved());

    // An unchanged cell appends no command and writes no version.
    notebook->Editor().SetCellCriteria(*section, kCollectionField, criteria.document_element());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions")), versionsBefore + 1);
}

// Two cells are saved in one command document while another session holds the second section's
// lock. The whole save must roll back, and the cells keep their unsaved changes, so a later retry
// writes both.
TEST_P(SaveCommandTest, ASaveThatFailsPartWayChangesNothing) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const std::shared_ptr<HostSection> first = FirstSection(*search);
    const std::shared_ptr<HostSection> second =
        notebook->Editor().AddSection(*search, kFormSectionType, QStringLiteral("Second"));

    // Another session, on its own connection, is editing the second section.
    const std::unique_ptr<Notebook> other = OpenNotebook(QStringLiteral("bob"));
    // bob's notebook runs on its own connection, so this lock is held by another holder than the
    // first notebook's.
    other->GetFramework().Locks().Acquire(second->Key());

    // One document saves both cells: the first saves, the second is refused by the lock.
    const std::shared_ptr<IQVSectionCell> firstCell =
        first->CellByFieldKey(kCollectionField)->ComponentCell();
    const std::shared_ptr<IQVSectionCell> secondCell =
        second->CellByFieldKey(kCollectionField)->ComponentCell();
    pugi::xml_document one;
    pugi::xml_document two;
    firstCell->SetData(
        QStringLiteral("xml"),
        DataArg(Parse(one, NameCriteria(QStringLiteral("is"), QStringLiteral("one")))));
    secondCell->SetData(
        QStringLiteral("xml"),
        DataArg(Parse(two, NameCriteria(QStringLiteral("is"), QStringLiteral("two")))));
    pugi::xml_document commands;
    // Both appends go into one document, giving one save with two saveObject nodes that DoCommand
    // runs together.
    firstCell->AppendSaveCommand(commands);
    secondCell->AppendSaveCommand(commands);
    ASSERT_EQ(commands.select_nodes("/save/saveObject").size(), 2u);

    const int64_t versions = Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions"));
    const int64_t audits = Count(QStringLiteral("SELECT COUNT(*) FROM qva_collection_queries"));
    // RaisedError runs the command and returns the Error it threw; when one is raised, it must be
    // the lock's refusal naming the user who holds the section.
    if (const std::optional<Error> error =
            test::RaisedError([&] { notebook->GetFramework().DoCommand(commands); })) {
        EXPECT_EQ(error->Number(), Error::kObjectError);
        EXPECT_EQ(error->Source(), QStringLiteral("SectionLocks::Acquire"));
        EXPECT_TRUE(
            error->Description().contains(QStringLiteral("is being edited by Bob Builder (bob)")))
            << error->ToString().toStdString();
    }
    // An empty stored name target means neither section's criteria reached the table, not even the
    // first one, which saved before the refusal.
    EXPECT_EQ(StoredNameTarget(first->Key()), QString());
    EXPECT_EQ(StoredNameTarget(second->Key()), QString());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions")), versions);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_collection_queries")), audits);
    // Neither the first section's lock nor its row survived the rollback.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_section_locks WHERE section_key = %1")
                        .arg(first->Key())),
              0);
    // Both cells still hold the user's change and are unsaved, so the next save writes it.
    EXPECT_FALSE(firstCell->Saved());
    EXPECT_FALSE(secondCell->Saved());

    // Closing the other notebook ends its session and frees the second section's lock, so the
    // retry can take it.
    other->Close();
    pugi::xml_document retry;
    firstCell->AppendSaveCommand(retry);
    secondCell->AppendSaveCommand(retry);
    // Both saves run in one DoCommand and add a single version row (versions + 1), so one action
    // covers every saveObject in a document.
    notebook->GetFramework().DoCommand(retry);
    EXPECT_EQ(StoredNameTarget(first->Key()), QStringLiteral("one"));
    EXPECT_EQ(StoredNameTarget(second->Key()), QStringLiteral("two"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions")), versions + 1);
}

// Saving the engine as an IQVObject stores its configuration XML on the search, and its save
// command runs in an action of the search's collection.
TEST_P(SaveCommandTest, EngineConfigurationIsSavedThroughTheSearchsSaver) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const auto engine = std::dynamic_pointer_cast<IQVObject>(search->Engine());
    ASSERT_TRUE(engine);
    pugi::xml_document configuration;
    engine->Save(Parse(configuration,
                       QStringLiteral("<collectionSearchEngine><targetCollectionType key=\"%1\"/>"
                                      "</collectionSearchEngine>")
                           .arg(kExperimentType)),
                 QVariant());
    EXPECT_TRUE(search->ConfigXml().contains(QStringLiteral("targetCollectionType")));

    // The save command of a search runs in an action of the search's collection.
    pugi::xml_document commands;
    // The builder's output is edited before it runs: the key attribute is set to
    // kSavedCollectionResultsType, so ConfigXml can only contain that number if DoCommand applied
    // this document.
    host::HostCommandBuilder().AppendSaveCommand(engine, commands);
    commands.select_node("//targetCollectionType")
        .node()
        .attribute("key")
        .set_value(kSavedCollectionResultsType);
    const int64_t versions = Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions"));
    notebook->GetFramework().DoCommand(commands);
    EXPECT_TRUE(search->ConfigXml().contains(QString::number(kSavedCollectionResultsType)));
    // The newest version row belongs to the search's collection, not to a separate collection for
    // the engine.
    EXPECT_EQ(Count(QStringLiteral("SELECT collection_key FROM qva_versions WHERE primary_key = "
                                   "(SELECT MAX(primary_key) FROM qva_versions)")),
              search->CollectionKey());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions")), versions + 1);
}

// Opens the notebook with a log file in a temporary directory. Handing the engine to
// SaveConfigurationObject then writes no version row, and it leaves exactly the progress line
// followed by a newline in the log.
TEST_P(SaveCommandTest, ASavedConfigurationObjectIsReportedCompleteWithoutAWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Notebook::Options options;
    options.login = QStringLiteral("ada");
    options.logPath = dir.filePath(QStringLiteral("save.log"));
    const std::unique_ptr<Notebook> notebook = Notebook::Open(Settings(), options);
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const auto engine = std::dynamic_pointer_cast<IQVConfigurationObject>(search->Engine());
    ASSERT_TRUE(engine);
    const int64_t versions = Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions"));

    // Description(QVariant(0)) yields the text the test expects after "Saving changes to ", the
    // word search and the quoted search name.
    const QString progress =
        QStringLiteral("Saving changes to ") + engine->QVObject()->Description(QVariant(0));
    EXPECT_EQ(progress, QStringLiteral("Saving changes to search \"Experiments by name\""));
    search->CollectionType()->SaveConfigurationObject(engine, progress);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM qva_versions")), versions);
    QFile log(options.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()), progress + QLatin1Char('\n'));
}

// Runs every TEST_P of this suite under each parameter the database instantiation macro supplies.
QVSEARCH_INSTANTIATE_DATABASE_TEST(SaveCommandTest);

}  // namespace
}  // namespace qvsearch::hosttest
