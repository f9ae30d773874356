/*
 * Tests that XML command documents reach, through the notebook framework's router, the objects
 * their paths name. Each test opens a notebook through the HostModelTest fixture and makes a
 * search whose first section holds a collection-query cell. It then either lets the engine send
 * its own command or hands command text to the router through Run. Path resolution is read from
 * the refusal of a command no object knows, because that refusal names the class of the addressed
 * object. The "getData" answers are checked against criteria stored through the SearchFormEditor,
 * including an earlier version. Faulty documents must raise an object error and leave every
 * table's row count unchanged.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/model/CommandRouter.h"
#include "host/model/Framework.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSession.h"
#include "host/model/SearchFormEditor.h"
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

// Adds two helpers to the HostModelTest fixture: a table snapshot that shows whether a refused
// command stored anything, and a shorthand for sending command text.
class CommandRouterTest : public HostModelTest {
protected:
    // Row counts of every table a command could change.
    QString Snapshot() {
        // Builds one string of "table=count" pairs, such as "qva_versions=4 eln_collections=2 …",
        // from a COUNT(*) query on each table a command could write to.
        QStringList counts;
        for (const char* table : {"qva_versions", "eln_collections", "eln_sections", "eln_searches",
                                  "eln_collection_queries", "qva_collection_queries",
                                  "eln_hit_lists", "eln_saved_hit_lists", "eln_section_locks"}) {
            counts << QStringLiteral("%1=%2")
                          .arg(QString::fromLatin1(table))
                          .arg(Count(QStringLiteral("SELECT COUNT(*) FROM ") +
                                     QString::fromLatin1(table)));
        }
        // One string lets a single EXPECT_EQ compare all counts, and a failure prints which
        // table's count moved.
        return counts.join(QLatin1Char(' '));
    }

    // Parses the text in the framework's router and returns the reply document. Errors raised
    // while routing reach the caller, where ExpectError or RaisedError catches them.
    std::shared_ptr<pugi::xml_document> Run(Notebook& notebook, const QString& xml) {
        return notebook.GetFramework().Router().DoCommandText(xml);
    }
};

// The engine's own command and a hand-written one both go through the router; the hits land in
// eln_hit_lists for the notebook's session.
TEST_P(CommandRouterTest, SearchCommandReachesTheEngineAndItsHitsComeBackUnderResult) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const std::shared_ptr<HostSection> section = FirstSection(*search);
    pugi::xml_document criteria;
    // A name criterion "contains ALPHA" on the collection cell, so the search is expected to find
    // only the Alpha collection.
    notebook->Editor().SetCellCriteria(
        *section, kCollectionField,
        Parse(criteria, NameCriteria(QStringLiteral("contains"), QStringLiteral("ALPHA"))));

    // The engine builds the command itself and sends it through the framework.
    search->Engine()->Search(nullptr);
    // The session key ties hit-list rows to this notebook, so rows of other sessions are not
    // counted.
    const int32_t session = notebook->Session().Key();
    // Exactly one hit row is recorded for the session.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists WHERE session_key = %1")
                        .arg(session)),
              1);
    // Count returns the first column of the first row, here a collection key rather than a count.
    // A NULL section_key marks a hit on the collection itself, not on one of its sections.
    EXPECT_EQ(Count(QStringLiteral("SELECT collection_key FROM eln_hit_lists WHERE session_key = "
                                   "%1 AND section_key IS NULL")
                        .arg(session)),
              kAlpha);

    // The same command written by hand: the reply's root is "result", the engine's answer
    // below it.
    const std::shared_ptr<pugi::xml_document> reply =
        Run(*notebook, QStringLiteral("<search joinType=\"0\"><object><search key=\"%1\"><tag/>"
                                      "</search></object></search>")
                           .arg(search->Key()));
    // The router wraps the engine's reply in a "result" root, so the engine's own "search" element
    // sits one level down.
    EXPECT_STREQ(reply->document_element().name(), "result");
    EXPECT_TRUE(reply->select_node("/result/search"));
}

// Each path is wrapped in a "probe" command that no object recognizes, so the expected error
// description shows which object the path resolved to. A path without "tag" addresses the host's
// object (HostSearch, HostFieldDef, HostSectionCell). A path ending in "tag" addresses the
// component object behind it: the engine, the field's factory, or the cell's query or join type.
TEST_P(CommandRouterTest, EveryPathReachesTheObjectItNames) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const int32_t sectionKey = FirstSection(*search)->Key();
    // The fields are const, so each case is fixed when the array is built from the keys of this
    // test's search.
    const struct {
        QString path;
        QString description;  // what the addressed object answers to an unknown command
    } cases[] = {
        {QStringLiteral("<search key=\"%1\"/>").arg(search->Key()),
         QStringLiteral("XMLDoCommand not supported for HostSearch")},
        {QStringLiteral("<search key=\"%1\"><tag/></search>").arg(search->Key()),
         QStringLiteral("the command \"probe\" is not recognized for this collection")},
        {QStringLiteral("<field key=\"%1\"/>").arg(kCollectionField),
         QStringLiteral("XMLDoCommand not supported for HostFieldDef")},
        {QStringLiteral("<field key=\"%1\"><tag/></field>").arg(kCollectionField),
         QStringLiteral("XMLDoCommand not supported for CollectionQueryFactory")},
        {QStringLiteral("<section key=\"%1\"><field key=\"%2\"/></section>")
             .arg(sectionKey)
             .arg(kCollectionField),
         QStringLiteral("XMLDoCommand not supported for HostSectionCell")},
        {QStringLiteral("<section key=\"%1\"><field key=\"%2\"><tag/></field></section>")
             .arg(sectionKey)
             .arg(kCollectionField),
         QStringLiteral("XMLDoCommand not supported for CollectionQuery")},
        {QStringLiteral("<section key=\"%1\"><field key=\"%2\"><tag/></field></section>")
             .arg(sectionKey)
             .arg(kJoinField),
         QStringLiteral("XMLDoCommand not supported for JoinType")},
    };
    // The cases run in sequence on one notebook; a refusal is expected to leave nothing behind
    // that would change the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // ExpectError requires both the object-error number and the whole description, so a path
        // resolving to another class fails here.
        test::ExpectError(
            [&] {
                Run(*notebook, QStringLiteral("<probe><object>%1</object></probe>").arg(c.path));
            },
            {.number = Error::kObjectError, .description = c.description});
    }
}

// The path a component writes for itself must lead back to the same component object.
TEST_P(CommandRouterTest, AppendedPathsResolveToTheirObjects) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const std::shared_ptr<host::HostSectionCell> cell =
        FirstSection(*search)->CellByFieldKey(kCollectionField);

    // What the component appends is what the router resolves.
    pugi::xml_document command;
    // XMLAppendPath writes its elements below this "object" node, which is the place the router
    // reads a path from.
    pugi::xml_node object = command.append_child("probe").append_child("object");
    // The cell's own component object appends its path, which is expected to be the section key,
    // then the field key, then a closing tag.
    cell->ComponentCell()->QVObject()->XMLAppendPath(object, QVariant(0));
    // pugixml takes char strings, hence the UTF-8 conversion. The XPath checks both keys and the
    // empty tag at the end.
    EXPECT_TRUE(command.select_node(QStringLiteral("/probe/object/section[@key='%1']/field[@key='"
                                                   "%2']/tag")
                                        .arg(cell->SectionKey())
                                        .arg(kCollectionField)
                                        .toUtf8()
                                        .constData()));
    // DoCommand takes the built document as it is, without parsing text. A refusal naming
    // CollectionQuery shows the path reached the component cell, not the host cell.
    test::ExpectError(
        [&] { notebook->GetFramework().DoCommand(command); },
        {.description = QStringLiteral("XMLDoCommand not supported for CollectionQuery")});
}

// A "getData" command on a cell's path answers with that cell's stored criteria as attributes of a
// collectionQuery element.
TEST_P(CommandRouterTest, GetDataAnswersWithTheStoredCriteriaOfTheCell) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const std::shared_ptr<HostSection> section = FirstSection(*search);
    pugi::xml_document criteria;
    notebook->Editor().SetCellCriteria(
        *section, kCollectionField,
        Parse(criteria, NameCriteria(QStringLiteral("starts with"), QStringLiteral("Alp"))));

    const std::shared_ptr<pugi::xml_document> reply =
        Run(*notebook, QStringLiteral("<getData><section key=\"%1\"><field key=\"%2\"><tag/>"
                                      "</field></section></getData>")
                           .arg(section->Key())
                           .arg(kCollectionField));
    // The path is relative to the document, so it starts at the "result" root the router adds.
    const pugi::xml_node cell = reply->select_node("result/getData/collectionQuery").node();
    ASSERT_TRUE(cell);
    // The criterion stored above was a name search, so the flag and the comparison come back as
    // text.
    EXPECT_STREQ(cell.attribute("isNameSearch").value(), "true");
    EXPECT_STREQ(cell.attribute("nameComparison").value(), "starts with");
    EXPECT_STREQ(cell.attribute("nameTarget").value(), "Alp");
}

// One notebook stores the criteria and closes. A second notebook, opened in access mode 1, has to
// rebuild the cell from the host's answer alone.
TEST_P(CommandRouterTest, ComponentsThatAskTheHostGetTheStoredDataAndFindTheSameHits) {
    // The search key is kept outside the block because the writer's notebook and search are
    // destroyed when the block ends.
    int32_t searchKey = 0;
    {
        // The writer's notebook is closed before Bob's opens, so only what reached the database
        // carries over.
        const std::unique_ptr<Notebook> writer = OpenNotebook();
        const std::shared_ptr<HostSearch> search = MakeSearch(*writer);
        searchKey = search->Key();
        pugi::xml_document criteria;
        writer->Editor().SetCellCriteria(
            *FirstSection(*search), kCollectionField,
            Parse(criteria, NameCriteria(QStringLiteral("ends with"), QStringLiteral("RUN"))));
    }
    // Access mode 1: the fields create their cells from the host's "getData" answers.
    const std::unique_ptr<Notebook> notebook = OpenNotebook(QStringLiteral("bob"), 1);
    // The search is loaded by key from storage, not taken from the writer's objects.
    const std::shared_ptr<HostSearch> search = notebook->SearchByKey(searchKey);
    const std::shared_ptr<host::HostSectionCell> cell =
        FirstSection(*search)->CellByFieldKey(kCollectionField);
    pugi::xml_document shown;
    // XMLAppendData writes what the cell now holds, which in access mode 1 came from a "getData"
    // answer.
    cell->ComponentCell()->QVObject()->XMLAppendData(shown.append_child("cells"),
                                                     QStringLiteral("storage"));
    EXPECT_STREQ(shown.select_node("/cells/collectionQuery/@nameTarget").attribute().value(),
                 "RUN");

    // A search with the reloaded cell finds the same single hit as the stored "ends with RUN"
    // criterion: the Beta collection.
    search->Engine()->Search(nullptr);
    EXPECT_EQ(Count(QStringLiteral("SELECT collection_key FROM eln_hit_lists WHERE session_key = "
                                   "%1")
                        .arg(notebook->Session().Key())),
              kBeta);
}

// A "getData" command carrying historyAction answers with the criteria as stored at that version,
// not the newest.
TEST_P(CommandRouterTest, GetDataOfAHistoryCellAnswersWithThatVersion) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const std::shared_ptr<HostSection> section = FirstSection(*search);
    host::SearchFormEditor editor = notebook->Editor();
    pugi::xml_document first;
    editor.SetCellCriteria(*section, kCollectionField,
                           Parse(first, NameCriteria(QStringLiteral("is"), QStringLiteral("one"))));
    // The newest version key right after the first save, which is the version that holds "one".
    const int32_t firstAction =
        static_cast<int32_t>(Count(QStringLiteral("SELECT MAX(primary_key) FROM qva_versions")));
    pugi::xml_document second;
    editor.SetCellCriteria(
        *section, kCollectionField,
        Parse(second, NameCriteria(QStringLiteral("is"), QStringLiteral("two"))));

    // The historyAction attribute sits on the field element of the cell path.
    const QString command = QStringLiteral(
        "<getData><section key=\"%1\"><field key=\"%2\" historyAction=\"%3\"><tag/></field>"
        "</section></getData>");
    // Builds the command for one version key and returns the nameTarget attribute of the answer,
    // or an empty string if it is missing.
    const auto targetAt = [&](int32_t action) {
        const std::shared_ptr<pugi::xml_document> reply =
            Run(*notebook, command.arg(section->Key()).arg(kCollectionField).arg(action));
        return QString::fromUtf8(
            reply->select_node("result/getData/collectionQuery/@nameTarget").attribute().value());
    };
    // At the first save's version, the answer is "one" even though "two" was saved later.
    EXPECT_EQ(targetAt(firstAction), QStringLiteral("one"));
    // A key far past both saves selects the newest version at or before it. For example, if
    // firstAction is 7, action 1007 still answers "two".
    EXPECT_EQ(targetAt(firstAction + 1000), QStringLiteral("two"));
}

// Each faulty document must raise an object error with the expected source and description start,
// and must leave the row count of every table unchanged.
TEST_P(CommandRouterTest, FaultyDocumentsAreRefusedAndChangeNothing) {
    const std::unique_ptr<Notebook> notebook = OpenNotebook();
    const std::shared_ptr<HostSearch> search = MakeSearch(*notebook);
    const int32_t sectionKey = FirstSection(*search)->Key();
    // A second search gives a section of another collection, which the "save of two collections"
    // case needs.
    const std::shared_ptr<HostSearch> other = MakeSearch(*notebook);
    const int32_t otherSectionKey = FirstSection(*other)->Key();
    const QString cellPath =
        QStringLiteral("<section key=\"%1\"><field key=\"%2\"><tag/></field></section>")
            .arg(sectionKey)
            .arg(kCollectionField);
    // The save template takes the path as %1 and the data as %2; several filled templates make one
    // multi-command save document.
    const QString saveOf = QStringLiteral(
        "<saveObject><object>%1</object><data>%2</data>"
        "</saveObject>");
    const QString criteria = NameCriteria(QStringLiteral("is"), QStringLiteral("changed"));
    // Document-level faults are expected from the router. Faults in an object path are expected
    // from ObjectPath::Resolve.
    const QString router = QStringLiteral("CommandRouter::DoCommand");
    const QString path = QStringLiteral("ObjectPath::Resolve");
    const struct {
        const char* label;
        QString xml;
        QString source;
        // Only a prefix is compared, because some descriptions go on with names or keys, such as
        // the section's name.
        QString description;  // the start of the description
    } cases[] = {
        {"not well-formed", QStringLiteral("<search><object>"), router,
         QStringLiteral("the command document is not well-formed")},
        {"empty", QString(), router, QStringLiteral("the command document is empty")},
        {"command without object", QStringLiteral("<frobnicate/>"), router,
         QStringLiteral("the command \"frobnicate\" is not recognized: it names no object")},
        {"empty object", QStringLiteral("<search><object/></search>"), router,
         QStringLiteral("the \"object\" of a command must hold exactly one element")},
        {"unknown path element",
         QStringLiteral("<search><object><planet key=\"1\"/></object></search>"), path,
         QStringLiteral("the path element \"planet\" is not recognized")},
        {"key not a number",
         QStringLiteral("<search><object><search key=\"five\"/></object></search>"), path,
         QStringLiteral("the attribute \"key\" of the path element \"search\" is not a key")},
        {"unknown search",
         QStringLiteral("<search><object><search key=\"999\"><tag/></search></object></search>"),
         path, QStringLiteral("there is no search with key 999")},
        {"unknown section",
         QStringLiteral("<getData><section key=\"999\"><field key=\"102\"/></section></getData>"),
         path, QStringLiteral("there is no section with key 999")},
        {"field not of the section",
         QStringLiteral("<getData><section key=\"%1\"><field key=\"999\"/></section></getData>")
             .arg(sectionKey),
         path, QStringLiteral("field 999 is not a field of section")},
        {"element below tag",
         QStringLiteral("<getData><section key=\"%1\"><field key=\"102\"><tag><x/></tag></field>"
                        "</section></getData>")
             .arg(sectionKey),
         path, QStringLiteral("the path element \"tag\" must be empty")},
        {"getData of a search",
         QStringLiteral("<getData><search key=\"%1\"/></getData>").arg(search->Key()), router,
         QStringLiteral("\"getData\" needs the path of a cell")},
        {"getData of a plain column",
         QStringLiteral("<getData><section key=\"%1\"><field key=\"%2\"/></section></getData>")
             .arg(sectionKey)
             .arg(kNotesField),
         router, QStringLiteral("the field \"Notes\" of section")},
        {"save command without data",
         QStringLiteral("<save><saveObject><object>%1</object></saveObject></save>").arg(cellPath),
         router, QStringLiteral("the save command 1 lacks \"object\" or \"data\"")},
        {"foreign element in a save document",
         QStringLiteral("<save>%1<bogus/></save>").arg(saveOf.arg(cellPath, criteria)), router,
         QStringLiteral("the save document holds \"bogus\"")},
        {"second save command names no object",
         QStringLiteral("<save>%1%2</save>")
             .arg(saveOf.arg(cellPath, criteria),
                  saveOf.arg(QStringLiteral("<search key=\"999\"><tag/></search>"), criteria)),
         path, QStringLiteral("there is no search with key 999")},
        {"save of two collections",
         QStringLiteral("<save>%1%2</save>")
             .arg(saveOf.arg(cellPath, criteria),
                  saveOf.arg(QStringLiteral("<section key=\"%1\"><field key=\"102\"><tag/>"
                                            "</field></section>")
                                 .arg(otherSectionKey),
                             criteria)),
         router, QStringLiteral("the save commands of one document must change one collection")},
        {"unknown command for the engine",
         QStringLiteral("<frobnicate><object><search key=\"%1\"><tag/></search></object>"
                        "</frobnicate>")
             .arg(search->Key()),
         QString(), QStringLiteral("the command \"frobnicate\" is not recognized")},
    };
    // The snapshot is taken after both searches exist, so only rows written by the faulty commands
    // would show.
    const QString before = Snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // RaisedError yields the raised Error, if there is one; the checks on number, source and
        // description run only then.
        if (const std::optional<Error> error = test::RaisedError([&] {
                // An empty document cannot be parsed from text; it is handed over as it is.
                if (c.xml.isEmpty()) {
                    // An empty string cannot be parsed into a document, so an empty pugi document
                    // goes straight to DoCommand.
                    notebook->GetFramework().DoCommand(pugi::xml_document());
                } else {
                    Run(*notebook, c.xml);
                }
            })) {
            EXPECT_EQ(error->Number(), Error::kObjectError);
            EXPECT_EQ(error->Source(), c.source);
            EXPECT_TRUE(error->Description().startsWith(c.description))
                << error->ToString().toStdString();
        }
        // Each case is compared against the same snapshot, so a case that writes a row fails at
        // that case, not at a later one.
        EXPECT_EQ(Snapshot(), before);
    }
    // Some refused documents started with a valid save of this cell; its name target must still be
    // empty.
    EXPECT_EQ(StoredNameTarget(sectionKey), QString());
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(CommandRouterTest);

}  // namespace
}  // namespace qvsearch::hosttest
