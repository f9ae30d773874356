// Random and hostile one-line queries run in process against a demo notebook, on every backend
// and database kind: mutations of valid queries (characters flipped, cut, doubled, replaced by
// awkward values, and query syntax, injection texts and deep nesting spliced in). Every input
// ends in hits or an Error; a query that cannot be read is refused with a column inside the
// text (or just past it) before anything is written; the statements a query's search runs have
// no semicolon or comment outside their string literals, so no query text became SQL.
//
// The normal run tries kQueryInputs inputs per database. More:
//   QVSEARCH_FUZZ_ITERATIONS=5000 bin/qvsearch_fuzz_tests --gtest_filter='*QueryFuzz*'
// A reported input reruns alone with the QVSEARCH_FUZZ_SEED and QVSEARCH_FUZZ_INPUT it names.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>

#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzInput.h"
#include "host/db/Database.h"
#include "host/db/StatementObserverScope.h"
#include "host/demo/DemoNotebookGenerator.h"
#include "host/model/FormHold.h"
#include "host/model/HostSearch.h"
#include "host/model/Notebook.h"
#include "host/model/query/OneLineQuery.h"
#include "host/model/query/QueryError.h"
#include "host/model/query/QuerySearch.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/DatabaseTest.h"

namespace qvsearch::fuzz {
namespace {

constexpr int kQueryInputs = 150;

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

class QueryFuzzTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        host::DemoNotebookGenerator::Fill(Db(), 12, 5);
        host::Notebook::Options options;
        options.sessionName = QStringLiteral("fuzz");
        notebook = host::Notebook::Open(Settings(), options);
    }

    void TearDown() override {
        notebook.reset();
        DatabaseTest::TearDown();
    }

    std::unique_ptr<host::Notebook> notebook;
};

TEST_P(QueryFuzzTest, QueriesFindHitsOrAreRefusedAtAColumn) {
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

QVSEARCH_INSTANTIATE_DATABASE_TEST(QueryFuzzTest);

}  // namespace
}  // namespace qvsearch::fuzz
