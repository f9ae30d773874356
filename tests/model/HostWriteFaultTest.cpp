#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/demo/DemoNotebookGenerator.h"
#include "host/model/Framework.h"
#include "host/model/HitListSearch.h"
#include "host/model/HitListSearchScope.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionType.h"
#include "host/model/HostSession.h"
#include "host/model/ObjectCache.h"
#include "host/model/SearchFormBuilder.h"
#include "host/model/SearchFormEditor.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVSearchEngine.h"
#include "qvsearch/Types.h"
#include "support/ErrorExpectation.h"
#include "support/TableSnapshot.h"

namespace qvsearch::hosttest {
namespace {

using host::Notebook;

constexpr int32_t kDomainSectionType = 2;
constexpr int32_t kDomainField = 104;
const QString kSession = QStringLiteral("faults");

// Every write of the host is one transaction: made to fail at any of its statements, it leaves
// every table of the notebook exactly as it was, and the failure reaches the caller.
class HostWriteFaultTest : public HostModelTest {
protected:
    void SetUp() override {
        HostModelTest::SetUp();
        if (HasFatalFailure()) return;
        const char* const statements[] = {
            "INSERT INTO eln_collections(section_set_key, collection_type_key, name, owner_key)"
            " VALUES (15, 15, 'Search', 10)",
            "INSERT INTO eln_section_types(primary_key, name) VALUES (2, 'Domain Form')",
            "INSERT INTO eln_fields(primary_key, section_type_key, position, name, field_type,"
            " class_name, config_xml) VALUES (104, 2, 1, 'Types', 'Search Criterion',"
            " 'QVSearchEngine9.CTypeDomainField', NULL),"
            " (105, 2, 2, 'State', 'Search Criterion', 'QVSearchEngine9.StateQueryField', NULL),"
            " (106, 2, 3, 'Type', 'Search Criterion', 'QVSearchEngine9.CollectionTypeField', NULL),"
            " (107, 2, 4, 'Join', 'Search Criterion', 'QVSearchEngine9.JoinTypeField', NULL)",
        };
        for (const char* statement : statements) Db().Execute(QString::fromUtf8(statement));
    }

    std::unique_ptr<Notebook> Open() { return OpenNotebook(QStringLiteral("ada"), 2, kSession); }

    // Runs write on a notebook of its own, first with its first statement made to fail, then
    // its second, and so on, until it runs through; every failure must leave the tables as
    // they were. write gets the attempt's number, to vary what it writes. sourcePrefix: the
    // start of the failure's source as it reaches the caller (the entry point of the component
    // that put its place before it), empty when the host reports it as it came.
    void FailEveryStatement(const std::function<void(Notebook&, int)>& write,
                            const QString& sourcePrefix = QString()) {
        std::unique_ptr<Notebook> notebook;
        FailEveryStatement(
            Db(),
            [&](int) -> host::Database& {
                notebook = Open();
                return notebook->HostDatabase();
            },
            [&](int attempt) { write(*notebook, attempt); }, sourcePrefix);
    }

public:
    // The same with a connection of the caller's: open gives the connection whose statements
    // fail (before the snapshot is taken on observer), write writes through it.
    static void FailEveryStatement(host::Database& observer,
                                   const std::function<host::Database&(int)>& open,
                                   const std::function<void(int)>& write,
                                   const QString& sourcePrefix = QString()) {
        int failures = 0;
        int failuresInCommand = 0;
        for (int attempt = 1; attempt < 500; ++attempt) {
            host::Database& database = open(attempt);
            const test::TableSnapshot before = test::TableSnapshot::Take(observer);
            database.FailStatement(attempt);
            const std::optional<Error> error = test::CaughtError([&] { write(attempt); });
            const bool failed = error.has_value();
            if (error) {
                // The database's error reaches the caller with its number and description, and
                // a source that says where it happened.
                EXPECT_EQ(error->Number(), Error::kObjectError) << error->ToString().toStdString();
                EXPECT_EQ(error->Description(),
                          QStringLiteral("[qv-fault] statement %1 was made to fail").arg(attempt))
                    << "statement " << attempt
                    << " gave another error: " << error->ToString().toStdString();
                // The source says where it failed: the host's object that ran the statement,
                // and inside a command of the component its entry point before that.
                const QString source = error->Source();
                EXPECT_FALSE(source.isEmpty());
                const bool inCommand = !sourcePrefix.isEmpty() && source.startsWith(sourcePrefix);
                if (inCommand) ++failuresInCommand;
            }
            const int64_t ran = database.FailStatement(0);
            if (!failed) {
                // A write that reports success must not have met the failure.
                EXPECT_LT(ran, attempt) << "statement " << attempt << " failed unreported";
                EXPECT_GT(failures, 0) << "the write ran no statement";
                // For the reliability report (docs/reliability.md): how many were tried.
                std::printf(
                    "[ faults   ] %d statements made to fail, the tables as before each time\n",
                    failures);
                if (!sourcePrefix.isEmpty()) {
                    EXPECT_GT(failuresInCommand, 0);
                }
                return;
            }
            ++failures;
            const test::TableSnapshot after = test::TableSnapshot::Take(observer);
            ASSERT_TRUE(after == before) << "failing statement " << attempt << " left:\n"
                                         << after.DifferencesFrom(before).toStdString();
        }
        FAIL() << "the write never ran through";
    }

protected:
    std::shared_ptr<host::HostSection> SectionOf(Notebook& notebook, const QString& title,
                                                 size_t index = 0) {
        return notebook.SearchByTitle(title)->HostFormNow()->Sections().at(index);
    }
};

TEST_P(HostWriteFaultTest, StartingSessions) {
    FailEveryStatement([](Notebook& notebook, int) {
        host::HostSession::Start(notebook.HostDatabase(), kBob, QString());
    });
    FailEveryStatement([](Notebook& notebook, int) {
        host::HostSession::Resume(notebook.HostDatabase(), kBob, QStringLiteral("bob's"));
    });
}

TEST_P(HostWriteFaultTest, CreatingAndMendingACommandLineSearch) {
    FailEveryStatement([](Notebook& notebook, int) {
        host::SearchFormBuilder(notebook).CommandLineSearch(
            host::SearchFormBuilder::Level::kCollections);
    });
    // A search that lost its section (made before its making was one transaction).
    {
        const std::unique_ptr<Notebook> notebook = Open();
        notebook->Editor().CreateSearch(
            QStringLiteral("Command-line search of ada, session faults"),
            QStringLiteral("QVSearchEngine9.CollectionSearchEngine"), 15);
    }
    // Its first section is missing, so the first search with the deleted one would fail.
    FailEveryStatement([](Notebook& notebook, int) {
        const auto search = host::SearchFormBuilder(notebook).CommandLineSearch(
            host::SearchFormBuilder::Level::kCollections);
        if (search->HostFormNow()->Sections().size() != 1) {
            throw Error(Error::kObjectError, QStringLiteral("test"),
                        QStringLiteral("the command-line search was not mended"));
        }
    });
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_searches WHERE title LIKE "
                                   "'Command-line search of ada%'")),
              2);
}

TEST_P(HostWriteFaultTest, DefiningASearchFromAForm) {
    FailEveryStatement([this](Notebook& notebook, int attempt) {
        pugi::xml_document form;
        Parse(form, QStringLiteral(
                        "<searchForm title=\"Faults %1\" engine=\"CollectionSearchEngine\">"
                        "<section name=\"A\" type=\"Search Form\"><collectionQuery"
                        " isNameSearch=\"true\" nameComparison=\"contains\" nameTarget=\"a\"/>"
                        "</section><section name=\"B\" type=\"Search Form\"><joinType value=\"1\"/>"
                        "<collectionQuery isOwnersNameSearch=\"true\" ownersNameComparison=\"is\""
                        " ownersNameTarget=\"Lovelace\"/></section></searchForm>")
                        .arg(attempt));
        host::SearchFormBuilder(notebook).Define(form.document_element());
    });
}

TEST_P(HostWriteFaultTest, SavingCriteriaAndDeletingASection) {
    {
        const std::unique_ptr<Notebook> notebook = Open();
        const auto search = MakeSearch(*notebook);
        notebook->Editor().AddSection(*search, kFormSectionType, QStringLiteral("Second"));
    }
    FailEveryStatement([this](Notebook& notebook, int attempt) {
        pugi::xml_document criteria;
        notebook.Editor().SetCellCriteria(
            *SectionOf(notebook, QStringLiteral("Experiments by name")), kCollectionField,
            Parse(criteria, NameCriteria(QStringLiteral("is"), QString::number(attempt))));
    });
    FailEveryStatement([this](Notebook& notebook, int) {
        notebook.Editor().DeleteSection(
            *SectionOf(notebook, QStringLiteral("Experiments by name"), 1));
    });
}

// The criteria of every other kind of cell: state, collection type, join type.
TEST_P(HostWriteFaultTest, SavingCriteriaOfEveryCell) {
    {
        const std::unique_ptr<Notebook> notebook = Open();
        host::SearchFormEditor editor = notebook->Editor();
        const auto search = editor.CreateSearch(
            QStringLiteral("Every cell"), QStringLiteral("QVSearchEngine9.CollectionSearchEngine"),
            kSearchFormType);
        editor.AddSection(*search, kDomainSectionType, QStringLiteral("Criteria"));
    }
    const struct {
        int32_t field;
        const char* xml;  // %1: the attempt, so that every attempt changes the cell
    } cells[] = {
        {105,
         "<stateQuery isSearch=\"true\" nameComparison=\"is\" targetName=\"State %1\""
         " targetDate=\"2024-06-30 00:00:00\" timeZoneBias=\"-120\"/>"},
        {106,
         "<collectionTypeQuery isSearch=\"true\" nameComparison=\"starts with\""
         " targetName=\"Type %1\"/>"},
        {107, "<joinType value=\"%1\"/>"},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.xml);
        FailEveryStatement([&](Notebook& notebook, int attempt) {
            pugi::xml_document criteria;
            notebook.Editor().SetCellCriteria(
                *SectionOf(notebook, QStringLiteral("Every cell")), cell.field,
                Parse(criteria, QString::fromUtf8(cell.xml).arg(attempt % 7)));
        });
    }
}

TEST_P(HostWriteFaultTest, SavingResults) {
    {
        const std::unique_ptr<Notebook> notebook = Open();
        const auto search = MakeSearch(*notebook);
        Db().Execute(QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, "
                                    "section_key) VALUES (%1, 30, NULL), (%1, 31, NULL)")
                         .arg(notebook->Session().Key()));
        // The hits as the search recorded them; the saved list takes the record too.
        host::HitListSearch searches(notebook->HostDatabase());
        searches.SetOfSession(notebook->Session().Key(), searches.Running(*search));
    }
    FailEveryStatement(
        [](Notebook& notebook, int) {
            notebook.SaveResults(*notebook.SearchByTitle(QStringLiteral("Experiments by name")));
        },
        QStringLiteral("CollectionSearchEngine::XMLSaveSearchResults/"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_saved_hit_lists")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_saved_hit_list_searches")), 1);
}

// A search changes the session's hit list in one transaction: made to fail at any statement,
// with any join type at either level, it leaves the previous hits (and everything else) as they
// were, and the failure reaches the caller through the engine.
TEST_P(HostWriteFaultTest, SearchingWithEveryJoinTypeAtBothLevels) {
    Db().Execute(
        QStringLiteral("INSERT INTO eln_sections(primary_key, collection_key,"
                       " section_type_key, position, name, version_created,"
                       " version_deleted) VALUES (300, 30, 1, 1, 'Method', 1, NULL),"
                       " (301, 30, 1, 2, 'Results', 1, NULL),"
                       " (310, 31, 1, 1, 'Method', 1, NULL)"));
    {
        const std::unique_ptr<Notebook> notebook = Open();
        host::SearchFormEditor editor = notebook->Editor();
        const auto collections = MakeSearch(*notebook);
        const auto sections = editor.CreateSearch(
            QStringLiteral("Sections by name"),
            QStringLiteral("QVSearchEngine9.SectionSearchEngine"), kSearchFormType);
        editor.AddSection(*sections, kFormSectionType, QStringLiteral("Criteria"));
        pugi::xml_document criteria;
        for (const auto& search : {collections, sections}) {
            editor.SetCellCriteria(
                *FirstSection(*search), kCollectionField,
                Parse(criteria, NameCriteria(QStringLiteral("contains"), QStringLiteral("a"))));
        }
        Db().Execute(QStringLiteral("INSERT INTO eln_hit_lists(session_key, collection_key, "
                                    "section_key) VALUES (%1, 31, NULL)")
                         .arg(notebook->Session().Key()));
        host::HitListSearch searches(notebook->HostDatabase());
        searches.SetOfSession(notebook->Session().Key(), searches.Running(*collections));
    }
    // The section search runs named, the collection search not: either way the session's
    // record of the search that found its hits changes with the hits or not at all.
    for (const QString& title :
         {QStringLiteral("Experiments by name"), QStringLiteral("Sections by name")}) {
        for (int32_t joinType = kJoinTypeReplace; joinType <= kJoinTypeRemove; ++joinType) {
            SCOPED_TRACE((title + QStringLiteral(", join type %1").arg(joinType)).toStdString());
            FailEveryStatement(
                [&](Notebook& notebook, int) {
                    const auto search = notebook.SearchByTitle(title);
                    host::SearchFormBuilder(notebook).SetJoinType(
                        *search, static_cast<JoinTypeEnum>(joinType));
                    std::optional<host::HitListSearchScope> named;
                    if (search->EngineClass().endsWith(QStringLiteral("SectionSearchEngine"))) {
                        named.emplace(notebook.HostDatabase(), *search);
                    }
                    search->Engine()->Search(nullptr);
                },
                QStringLiteral("CollectionSearchEngine::XMLSearch/"));
        }
    }
}

TEST_P(HostWriteFaultTest, ChangingATypeDomain) {
    FailEveryStatement([this](Notebook& notebook, int attempt) {
        pugi::xml_document domain;
        Parse(domain, QStringLiteral("<cTypeDomainField><collectionType key=\"%1\"/>"
                                     "</cTypeDomainField>")
                          .arg(attempt % 2 == 0 ? kExperimentType : kPersonType));
        const auto field = notebook.GetFramework()
                               .Objects()
                               .SectionType(kDomainSectionType)
                               ->FieldByKey(kDomainField);
        notebook.Editor().SetFieldConfiguration(*field, domain.document_element());
    });
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(HostWriteFaultTest);

}  // namespace
}  // namespace qvsearch::hosttest

namespace qvsearch::hosttest {
namespace {

// A new notebook (init) is one transaction too.
class InitFaultTest : public test::DatabaseTest {};

TEST_P(InitFaultTest, FillingANotebook) {
    std::shared_ptr<host::Database> writer;
    HostWriteFaultTest::FailEveryStatement(
        Db(),
        [&](int) -> host::Database& {
            writer = OpenConnection();
            return *writer;
        },
        [&](int) { host::DemoNotebookGenerator::Fill(*writer, 4, 7); });
    EXPECT_GT(Db().QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_collections")).toInt(), 4);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(InitFaultTest);

}  // namespace
}  // namespace qvsearch::hosttest
