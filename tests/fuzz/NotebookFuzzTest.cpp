// Mutated documents sent to an open notebook, in process, on every backend and database kind:
// the command documents that the framework routes ("search", "saveSearchResults", "getData" and
// save commands of cells, engines and fields), the stored configuration texts that engines
// and the collection type domain field load, and one-line queries (valid ones mutated, with
// query syntax, injection texts and deep nesting spliced in). Every input ends in success or an
// Error with a number, a source and a description; an input that fails leaves every table as it
// was. A query that cannot be read is refused with a column inside its text (or just past it),
// and the statements a query's search runs have no semicolon or comment outside their string
// literals, so no query text became SQL.
//
// The normal run tries kCommandInputs, kConfigurationInputs and kQueryInputs inputs per
// database. More:
//   QVSEARCH_FUZZ_ITERATIONS=5000 bin/qvsearch_fuzz_tests --gtest_filter='*NotebookFuzz*'
// A reported input reruns alone with the QVSEARCH_FUZZ_SEED and QVSEARCH_FUZZ_INPUT it names.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzInput.h"
#include "host/db/Database.h"
#include "host/db/StatementObserverScope.h"
#include "host/demo/DemoNotebookGenerator.h"
#include "host/model/CommandRouter.h"
#include "host/model/FormHold.h"
#include "host/model/Framework.h"
#include "host/model/HostCommandBuilder.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "host/model/Notebook.h"
#include "host/model/query/OneLineQuery.h"
#include "host/model/query/QueryError.h"
#include "host/model/query/QuerySearch.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"
#include "qvsearch/IQVSectionCell.h"
#include "support/DatabaseTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::fuzz {
namespace {

constexpr int kCommandInputs = 400;
constexpr int kConfigurationInputs = 150;
constexpr int kQueryInputs = 150;

QByteArray Text(const pugi::xml_node& node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

const std::vector<QString>& ValidQueries() {
    static const std::vector<QString> queries = {
        QStringLiteral("buffer"),
        QStringLiteral("name:buffer AND (state:Approved@2024-06-30 OR created>2024-01-01)"),
        QStringLiteral("NOT created=2024-01-01 type:Assay"),
        QStringLiteral("owner=\"O'Brien\" OR owner$=son OR name^=EXP"),
        QStringLiteral("NOT (modified<2023-01-01 AND created>=2019-06-30) state~view"),
        QStringLiteral("is:unannotated"),
        QStringLiteral("name:\"say \\\"hi\\\"\" OR created!=2022-02-02"),
    };
    return queries;
}

// Pieces of the query language and of hostile texts, spliced in at random places.
const std::vector<QString>& Pieces() {
    static const std::vector<QString> pieces = {
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("\""),
        QStringLiteral("\\"),
        QStringLiteral("NOT "),
        QStringLiteral(" AND "),
        QStringLiteral(" OR "),
        QStringLiteral("@"),
        QStringLiteral(":"),
        QStringLiteral("!="),
        QStringLiteral("^="),
        QStringLiteral("<="),
        QStringLiteral("name:"),
        QStringLiteral("created>"),
        QStringLiteral("state:"),
        QStringLiteral("is:unannotated"),
        QStringLiteral("2024-02-29"),
        QStringLiteral("'; DROP TABLE eln_hit_lists; --"),
        QStringLiteral("' UNION SELECT section_set_key FROM eln_collections /*"),
        QStringLiteral("%_\\%"),
        QStringLiteral(":sKey"),
        QString(QChar(0x202e)),
        QString::fromUtf8("\xf0\x9f\xa7\xaa"),
        QStringLiteral("\t\n"),
        QString(60, QLatin1Char('(')),
        QStringLiteral("NOT NOT NOT NOT NOT NOT NOT NOT NOT NOT NOT NOT "),
        QStringLiteral("(name:a OR owner:b) (name:c OR owner:d) (name:e OR owner:f) "),
    };
    return pieces;
}

const std::vector<QString>& HostileTerms() {
    static const std::vector<QString> terms = {
        QStringLiteral("name:\"'; DROP TABLE eln_hit_lists; --\""),
        QStringLiteral("owner=\"x' OR '1'='1\""),
        QStringLiteral("type~\"' UNION SELECT 1 /*\""),
        QStringLiteral("state^=\"\\'; --\"@2024-01-01"),
        QStringLiteral("name$=\":sKey %_\""),
        QStringLiteral("NOT modified<=2024-06-30"),
    };
    return terms;
}

QString Mutated(Mutator& mutator, QString& description) {
    FuzzRandom& random = mutator.Random();
    QString text = random.Pick(ValidQueries());
    if (random.Chance(40)) text = mutator.MutateValue(text, description);
    const int64_t splices = random.Chance(50) ? 0 : random.Int(1, 3);
    for (int64_t i = 0; i < splices; ++i) {
        const QString& piece = random.Pick(Pieces());
        const auto at = static_cast<qsizetype>(random.Int(0, text.size()));
        text.insert(at, piece);
        description += QStringLiteral("[spliced %1 at %2] ").arg(piece.left(12)).arg(at);
    }
    if (random.Chance(35)) {
        // A whole term whose quoted text means something to SQL: the query stays readable.
        const QString& term = random.Pick(HostileTerms());
        text += (random.Chance(50) ? QStringLiteral(" OR ") : QStringLiteral(" ")) + term;
        description += QStringLiteral("[added %1] ").arg(term.left(20));
    }
    if (random.Chance(5)) {
        text = text.repeated(200);
        description += QStringLiteral("[repeated] ");
    }
    return text;
}

class NotebookFuzzTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        host::DemoNotebookGenerator::Fill(Db(), 8, 11);
        host::Notebook::Options options;
        options.sessionName = QStringLiteral("fuzz");
        notebook = host::Notebook::Open(Settings(), options);
    }

    void TearDown() override {
        notebook.reset();
        DatabaseTest::TearDown();
    }

    std::shared_ptr<host::HostSearch> Search(const QString& title) {
        return notebook->SearchByTitle(title);
    }

    // The documents the product itself sends: searches of both engines, saving results, and a
    // save command and a "getData" for every component object of the demo's first search form.
    std::vector<QByteArray> ValidCommands() {
        std::vector<QByteArray> documents;
        host::HostCommandBuilder builder;
        int32_t someSection = 0;
        for (const QString& title : {host::DemoNotebookGenerator::CollectionSearchTitle(),
                                     host::DemoNotebookGenerator::SectionSearchTitle()}) {
            const std::shared_ptr<host::HostSearch> search = Search(title);
            const std::shared_ptr<IQVObject> engine = search->Engine()->QVObject();
            for (const char* name : {"search", "saveSearchResults"}) {
                pugi::xml_document request;
                pugi::xml_node command = builder.CreateCommand(request, QString::fromLatin1(name));
                engine->XMLAppendPath(command.append_child("object"), QVariant(0));
                if (QLatin1String(name) == QLatin1String("search")) {
                    command.append_attribute("joinType") = kJoinTypeRefineBySection;
                } else {
                    command.append_child("section").append_attribute("key") = someSection;
                }
                documents.push_back(Text(request.document_element()));
            }
            pugi::xml_document save;
            builder.AppendSaveCommand(engine, save);
            documents.push_back(Text(save.document_element()));
            const std::shared_ptr<host::HostForm> form = search->HostFormNow();
            for (const std::shared_ptr<host::HostSection>& section : form->Sections()) {
                someSection = section->Key();
                for (const std::shared_ptr<host::HostFieldDef>& field :
                     section->HostType()->Fields()) {
                    if (!field->HasComponent()) continue;
                    const std::shared_ptr<IQVSectionCell> cell =
                        section->CellByFieldKey(field->Key())->ComponentCell();
                    pugi::xml_document cellSave;
                    builder.AppendSaveCommand(cell->QVObject(), cellSave);
                    documents.push_back(Text(cellSave.document_element()));
                    pugi::xml_document getData;
                    cell->QVObject()->XMLAppendPath(getData.append_child("getData"), QVariant(0));
                    documents.push_back(Text(getData.document_element()));
                    if (field->ClassName().endsWith(QLatin1String("CTypeDomainField"))) {
                        pugi::xml_document fieldSave;
                        builder.AppendSaveCommand(field->Tag()->QVObject(), fieldSave);
                        documents.push_back(Text(fieldSave.document_element()));
                    }
                }
            }
        }
        return documents;
    }

    std::unique_ptr<host::Notebook> notebook;
};

TEST_P(NotebookFuzzTest, CommandDocumentsEndInAnAnswerOrAnError) {
    const std::vector<QByteArray> valid = ValidCommands();
    ASSERT_GE(valid.size(), 10u);
    host::Framework& framework = notebook->GetFramework();
    // The valid documents themselves run.
    for (const QByteArray& document : valid) {
        SCOPED_TRACE(document.toStdString());
        const std::optional<Error> error = test::CaughtError(
            [&] { framework.Router().DoCommandText(QString::fromUtf8(document)); });
        EXPECT_FALSE(error) << error->ToString().toStdString();
    }
    InputChecker checker(Db(), "commands",
                         FuzzPlan::For(kCommandInputs, test::DatabaseParamName(GetParam())));
    for (int index = checker.Plan().first; index < checker.Plan().count; ++index) {
        Mutator mutator(checker.Plan().InputSeed(checker.Target(), index));
        InputChecker::Input input{index, {}, {}};
        const QByteArray& original = valid[mutator.Random().Index(valid.size())];
        input.text = mutator.MutateXml(original, input.description);
        checker.Run(input, true, [&] {
            // Documents the parser takes go in as documents, whatever their encoding; the rest
            // as text, which the router must refuse.
            pugi::xml_document document;
            if (document.load_buffer(input.text.constData(),
                                     static_cast<size_t>(input.text.size()))) {
                framework.DoCommand(document);
            } else {
                framework.Router().DoCommandText(QString::fromUtf8(input.text));
            }
        });
    }
    std::printf("commands: %d inputs answered, %d refused\n", checker.Succeeded(),
                checker.Failed());
    EXPECT_GT(checker.Succeeded(), 0);
    EXPECT_GT(checker.Failed(), 0);
}

// Stored configuration texts as anything could have written them: the engines of both demo
// searches and the collection type domain field read them when they are made, then describe,
// export and save themselves and run their search.
TEST_P(NotebookFuzzTest, StoredConfigurationsLoadOrFailCleanly) {
    const std::shared_ptr<host::HostSearch> searches[] = {
        Search(host::DemoNotebookGenerator::CollectionSearchTitle()),
        Search(host::DemoNotebookGenerator::SectionSearchTitle())};
    const std::vector<std::shared_ptr<host::HostFieldDef>> domains =
        notebook->FieldsOfClass(QStringLiteral("QVSearchEngine9.CTypeDomainField"));
    ASSERT_FALSE(domains.empty());
    const int32_t typeKey =
        Db().QueryValue(QStringLiteral("SELECT MIN(section_set_key) FROM eln_collection_types"))
            .toInt();
    const std::vector<QByteArray> engineConfigurations = {
        QStringLiteral("<collectionSearchEngine><targetCollectionType key=\"%1\"/>"
                       "</collectionSearchEngine>")
            .arg(typeKey)
            .toUtf8(),
        QByteArray("<collectionSearchEngine><targetCollectionType name=\"Experiment\"/>"
                   "</collectionSearchEngine>"),
        QByteArray("<collectionSearchEngine/>"),
    };
    const QByteArray domainConfiguration =
        QStringLiteral(
            "<cTypeDomainField><collectionType key=\"%1\"/><collectionType key=\"%2\"/>"
            "</cTypeDomainField>")
            .arg(typeKey)
            .arg(typeKey + 1)
            .toUtf8();

    host::Framework& framework = notebook->GetFramework();
    InputChecker checker(Db(), "configurations",
                         FuzzPlan::For(kConfigurationInputs, test::DatabaseParamName(GetParam())));
    int refusedByTheDatabase = 0;
    for (int index = checker.Plan().first; index < checker.Plan().count; ++index) {
        Mutator mutator(checker.Plan().InputSeed(checker.Target(), index));
        InputChecker::Input input{index, {}, {}};
        const bool domain = mutator.Random().Chance(30);
        const std::shared_ptr<host::HostSearch> search = searches[mutator.Random().Index(2)];
        input.text = mutator.MutateXml(
            domain ? domainConfiguration : mutator.Random().Pick(engineConfigurations),
            input.description);
        // What a program wrote into the column (the database may refuse some texts outright).
        const QString stored = QString::fromUtf8(input.text);
        const std::optional<Error> written = test::CaughtError([&] {
            if (domain) {
                Db().Execute(QStringLiteral("UPDATE eln_fields SET config_xml = :c WHERE "
                                            "primary_key = :k"),
                             {{QStringLiteral(":c"), stored},
                              {QStringLiteral(":k"), domains.front()->Key()}});
            } else {
                Db().Execute(
                    QStringLiteral("UPDATE eln_searches SET config_xml = :c WHERE "
                                   "primary_key = :k"),
                    {{QStringLiteral(":c"), stored}, {QStringLiteral(":k"), search->Key()}});
            }
        });
        if (written) {
            ++refusedByTheDatabase;
            continue;
        }
        checker.Invalidate();
        // Loaded, described and exported; then its search; then saved back as the host saves
        // it, one command, all or nothing. Each must succeed or fail without writing.
        std::shared_ptr<IQVObject> engine;
        const std::optional<Error> loaded = checker.Run(input, false, [&] {
            domains.front()->DiscardTag();
            search->DiscardEngine();
            engine = search->Engine()->QVObject();
            engine->Description(QVariant(0));
            pugi::xml_document document;
            for (const char* mode : {"storage", "export"}) {
                engine->XMLAppendData(document.append_child("data"), QString::fromLatin1(mode));
            }
            domains.front()->Tag()->QVObject()->XMLAppendData(document.append_child("data"),
                                                              QStringLiteral("storage"));
        });
        if (loaded || !engine) continue;
        checker.Run(input, true, [&] { search->Engine()->Search(nullptr); });
        checker.Run(input, true, [&] {
            pugi::xml_document save;
            host::HostCommandBuilder().AppendSaveCommand(
                domain ? domains.front()->Tag()->QVObject() : engine, save);
            framework.DoCommand(save);
        });
    }
    std::printf("configurations: %d loaded and ran, %d refused, %d not storable\n",
                checker.Succeeded(), checker.Failed(), refusedByTheDatabase);
    EXPECT_GT(checker.Succeeded(), 0);
}

TEST_P(NotebookFuzzTest, QueriesFindHitsOrAreRefusedAtAColumn) {
    InputChecker checker(Db(), "queries",
                         FuzzPlan::For(kQueryInputs, test::DatabaseParamName(GetParam())));
    // A string literal, its quotes doubled inside: what is left outside literals is SQL.
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    int refusedAtAColumn = 0;
    for (int index = checker.Plan().first; index < checker.Plan().count; ++index) {
        Mutator mutator(checker.Plan().InputSeed(checker.Target(), index));
        InputChecker::Input input{index, {}, {}};
        const QString text = Mutated(mutator, input.description);
        input.text = text.toUtf8();
        QString fault;
        QStringList statements;
        checker.Run(input, true, [&] {
            std::optional<host::OneLineQuery> query;
            try {
                query = host::OneLineQuery::Compile(text);
            } catch (const host::QueryError& error) {
                ++refusedAtAColumn;
                if (error.Column() < 1 || error.Column() > text.size() + 1) {
                    fault = QStringLiteral("refused at column %1 of a text of %2 characters")
                                .arg(error.Column())
                                .arg(text.size());
                }
                throw;
            }
            const host::FormHold hold(notebook->GetFramework());
            const std::shared_ptr<host::HostSearch> search =
                host::QuerySearch(*notebook).Prepare(*query, mutator.Random().Chance(30));
            const host::StatementObserverScope observing(
                notebook->HostDatabase(),
                [&statements](const QString&, const QString& sql) { statements << sql; });
            search->Engine()->Search(nullptr);
        });
        for (const QString& sql : statements) {
            const QString outside = QString(sql).remove(literal);
            if (outside.contains(QLatin1Char(';')) || outside.contains(QLatin1String("--")) ||
                outside.contains(QLatin1String("/*"))) {
                fault += QStringLiteral(" ran SQL with a query text outside a literal: ") + sql;
            }
        }
        if (!fault.isEmpty()) checker.Fault(input, fault);
    }
    std::printf("queries: %d found hits, %d refused (%d at a column)\n", checker.Succeeded(),
                checker.Failed(), refusedAtAColumn);
    EXPECT_GT(checker.Succeeded(), 0);
    EXPECT_GT(refusedAtAColumn, 0);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(NotebookFuzzTest);

}  // namespace
}  // namespace qvsearch::fuzz
