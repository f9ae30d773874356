// Texts that mean something to SQL (quotes, comment markers, semicolons, UNION SELECT,
// backslashes, wildcards, parameter markers, control characters, very long, non-ASCII and
// right-to-left texts) given as every text a user can put into a search: each criterion's
// target and comparison word, search titles, session names and logins. On every backend and
// database kind the product finds what the model finds, and the statements the database
// receives have the shape they have for a plain word: the texts arrive as literals (the
// component's SqlLiteral) or bound values (the host), never as SQL.

#include <gtest/gtest.h>

#include <QTimeZone>
#include <memory>

#include "cells/CollectionQuery.h"
#include "cells/CollectionTypeQuery.h"
#include "cells/StateQuery.h"
#include "host/model/Framework.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormBuilder.h"
#include "host/model/query/OneLineQuery.h"
#include "host/model/query/QueryError.h"
#include "oracle/CriteriaEvaluator.h"
#include "oracle/NotebookGenerator.h"
#include "oracle/NotebookReader.h"
#include "oracle/NotebookWriter.h"
#include "oracle/ProductDriver.h"
#include "oracle/SearchStepGenerator.h"
#include "oracle/SequenceRunner.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/CellSite.h"
#include "support/DatabaseTest.h"
#include "support/ErrorExpectation.h"
#include "support/InjectionPayloads.h"
#include "support/TableSnapshot.h"
#include "support/TestFramework.h"

namespace qvsearch::oracle {
namespace {

const QString kPlain = QStringLiteral("plain");

// A statement with its string literals replaced by '?'. Quotes inside a literal are doubled,
// so a literal ends at a quote that is not followed by another.
QString Masked(const QString& sql) {
    QString out;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i] != QLatin1Char('\'')) {
            out += sql[i];
            continue;
        }
        ++i;
        while (i < sql.size()) {
            if (sql[i] == QLatin1Char('\'')) {
                if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('\'')) {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        out += QStringLiteral("'?'");
    }
    return out;
}

QStringList Masked(const QStringList& statements) {
    QStringList out;
    for (const QString& statement : statements) out << Masked(statement);
    return out;
}

enum Target { kName, kOwner, kState, kType };
const char* const kTargetNames[] = {"name", "owner", "state", "type"};

class InjectionCorpusTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        generated = NotebookGenerator(3, 60).Generate();
        layouts = SearchStepGenerator(3 * 7919 + 1, generated).Layouts();
        NotebookWriter(Db()).Write(generated, layouts);
        NameThingsAfterThePayloads();
    }

    // Gives rows of every kind the payloads as names, so that the payloads find something: a
    // collection, an owner (not the first user's, who runs the searches), a collection type
    // and a state per payload, alternately the payload alone and the payload inside a name.
    void NameThingsAfterThePayloads() {
        std::vector<int32_t> collections;
        std::vector<int32_t> owners;
        std::vector<int32_t> types;
        const QString firstUser = generated.users.begin()->second.lastName;
        for (const auto& [key, collection] : generated.collections) {
            if (generated.IsTypeRow(collection)) {
                if (key != generated.ownerTypeKey) types.push_back(key);
            } else if (collection.typeKey == generated.ownerTypeKey) {
                if (collection.name != firstUser) owners.push_back(key);
            } else {
                collections.push_back(key);
            }
        }
        std::vector<int32_t> states;
        for (const auto& [key, state] : generated.states) states.push_back(key);
        ASSERT_FALSE(collections.empty() || owners.empty() || types.empty() || states.empty());
        const std::vector<QString> payloads = test::InjectionPayloads();
        for (size_t i = 0; i < payloads.size(); ++i) {
            // (Names are at most 128 characters long on PostgreSQL.)
            const QString name =
                (i % 2 == 0 ? payloads[i]
                            : QStringLiteral("Lot ") + payloads[i] + QStringLiteral(" b"))
                    .left(128);
            const auto rename = [&](const char* table, const char* keyColumn, int32_t key) {
                Db().Execute(QStringLiteral("UPDATE %1 SET name = :name WHERE %2 = :key")
                                 .arg(QLatin1String(table), QLatin1String(keyColumn)),
                             {{QStringLiteral(":name"), name}, {QStringLiteral(":key"), key}});
            };
            rename("eln_collections", "section_set_key", collections[i % collections.size()]);
            rename("eln_collections", "section_set_key", owners[i % owners.size()]);
            rename("eln_collections", "section_set_key", types[i % types.size()]);
            rename("eln_states", "primary_key", states[i % states.size()]);
        }
    }

    std::unique_ptr<host::Notebook> Open(const QString& sessionName = QString()) {
        host::Notebook::Options options;
        options.login = generated.users.begin()->second.login;
        options.sessionName = sessionName;
        return host::Notebook::Open(Settings(), options);
    }

    static SearchStep StepFor(Target target, const QString& text, TextComparison comparison,
                              bool sectionSearch) {
        SearchStep step;
        step.sectionSearch = sectionSearch;
        step.sections.resize(1);
        FormSection& section = step.sections[0];
        const TextCriterion criterion{true, comparison, text};
        switch (target) {
            case kName:
                section.collection[0].name = criterion;
                break;
            case kOwner:
                section.collection[1].owner = criterion;
                break;
            case kState:
                section.state = {true, comparison, text, std::nullopt};
                break;
            case kType:
                section.type = {true, comparison, text};
                break;
        }
        return step;
    }

    Notebook generated;
    std::vector<FormLayout> layouts;
};

// Through the whole product: the form is saved through the host, the engine searches, and the
// model judges the hits; the statements of the search keep the plain word's shape.
TEST_P(InjectionCorpusTest, PayloadsAsTargetsFindWhatTheModelFinds) {
    const std::unique_ptr<host::Notebook> notebook = Open();
    ProductDriver driver(
        *notebook, ProductDriver::CreateSearches(*notebook, static_cast<int32_t>(layouts.size())));
    SequenceRunner runner(driver, layouts, 1,
                          QString::fromStdString(test::DatabaseParamName(GetParam())));
    QStringList statements;
    driver.SetSearchObserver(
        [&statements](const QString&, const QString& sql) { statements << sql; });
    std::map<QString, QStringList> plainShapes;
    const auto run = [&](const SearchStep& step) {
        statements.clear();
        const std::optional<QString> problem = runner.Run(step);
        EXPECT_FALSE(problem) << problem->toStdString();
        return Masked(statements);
    };
    // The engines are made (and read their configuration) in their first search.
    for (const bool sectionSearch : {false, true}) {
        run(StepFor(kName, kPlain, TextComparison::kIs, sectionSearch));
    }
    const std::vector<QString> payloads = test::InjectionPayloads();
    int found = 0;
    for (size_t i = 0; i < payloads.size(); ++i) {
        for (int t = kName; t <= kType; ++t) {
            const auto comparison = static_cast<TextComparison>((i + static_cast<size_t>(t)) % 4);
            const bool sectionSearch = (i + static_cast<size_t>(t)) % 2 == 1;
            const auto target = static_cast<Target>(t);
            SCOPED_TRACE(
                QStringLiteral("%1 %2 \"%3\", %4")
                    .arg(QLatin1String(kTargetNames[t]), ComparisonWord(comparison),
                         payloads[i].left(60),
                         sectionSearch ? QStringLiteral("sections") : QStringLiteral("collections"))
                    .toStdString());
            const QString key = QStringLiteral("%1/%2/%3")
                                    .arg(t)
                                    .arg(static_cast<int>(comparison))
                                    .arg(sectionSearch);
            if (!plainShapes.count(key)) {
                plainShapes[key] = run(StepFor(target, kPlain, comparison, sectionSearch));
            }
            const QStringList shape = run(StepFor(target, payloads[i], comparison, sectionSearch));
            EXPECT_EQ(shape, plainShapes[key]);
            found += driver.Hits().empty() ? 0 : 1;
        }
    }
    // Most payloads name something.
    EXPECT_GT(found, static_cast<int>(payloads.size()));
}

// A payload as the comparison word of a switched-on criterion: the word is not one the cells
// know, so the search fails before the hit list changes, whatever the word says.
TEST_P(InjectionCorpusTest, PayloadsAsComparisonWordsAreRefused) {
    const std::unique_ptr<host::Notebook> notebook = Open();
    ProductDriver driver(
        *notebook, ProductDriver::CreateSearches(*notebook, static_cast<int32_t>(layouts.size())));
    SearchStep everything = StepFor(kName, QString(), TextComparison::kContains, false);
    driver.PrepareForm(everything);
    ASSERT_FALSE(driver.Search(everything));
    const HitList before = driver.Hits();
    ASSERT_FALSE(before.empty());
    struct Cell {
        int32_t position;
        const char* element;
        const char* comparison;
        const char* others;
    };
    const Cell cells[] = {
        {NotebookWriter::kFirstCollectionField, "collectionQuery", "nameComparison",
         "isNameSearch='true' nameTarget='a' creationDateTarget='' modifiedDateTarget=''"},
        {NotebookWriter::kSecondCollectionField, "collectionQuery", "OwnersNameComparison",
         "isOwnersNameSearch='true' OwnersNameTarget='a' creationDateTarget=''"
         " modifiedDateTarget=''"},
        {NotebookWriter::kStateField, "stateQuery", "nameComparison",
         "isSearch='true' targetName='a' targetDate=''"},
        {NotebookWriter::kTypeField, "collectionTypeQuery", "nameComparison",
         "isSearch='true' targetName='a'"},
    };
    for (const QString& payload : test::InjectionPayloads()) {
        for (const Cell& cell : cells) {
            SCOPED_TRACE((QString::fromLatin1(cell.element) + QLatin1Char(' ') + payload.left(60))
                             .toStdString());
            SearchStep step = everything;
            step.joinType = kJoinTypeAdd;
            driver.PrepareForm(step);
            pugi::xml_document document;
            ASSERT_TRUE(document.load_string(
                QStringLiteral("<%1 %2/>")
                    .arg(QLatin1String(cell.element), QLatin1String(cell.others))
                    .toUtf8()
                    .constData()));
            document.document_element()
                .append_attribute(cell.comparison)
                .set_value(payload.toUtf8().constData());
            // A word longer than the column of comparison words (32 characters on PostgreSQL)
            // cannot be stored: the save is refused as a whole.
            if (const std::optional<Error> refused = test::CaughtError(
                    [&] { driver.SetCell(step, 0, cell.position, document.document_element()); })) {
                EXPECT_GT(payload.size(), 32) << refused->ToString().toStdString();
                EXPECT_EQ(driver.Hits(), before);
                continue;
            }
            const std::optional<Error> error = driver.Search(step);
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->Description().contains(QStringLiteral("is not recognized")))
                << error->ToString().toStdString();
            EXPECT_EQ(driver.Hits(), before);
        }
    }
}

// Search titles and session names are stored and found as they are; a login that is no user's
// is refused and writes nothing.
TEST_P(InjectionCorpusTest, TitlesSessionNamesAndLoginsAreData) {
    // Defined searches are kept in collections of the type "Search".
    Db().Execute(QStringLiteral("UPDATE eln_collections SET name = 'Search' WHERE "
                                "section_set_key = %1")
                     .arg(NotebookWriter::kSearchFormTypeKey));
    int32_t sessions = 0;
    for (const QString& payload : test::InjectionPayloads()) {
        SCOPED_TRACE(payload.left(60).toStdString());
        {
            // A login.
            const test::TableSnapshot before = test::TableSnapshot::Take(Db());
            host::Notebook::Options options;
            options.login = payload;
            options.sessionName = payload;
            const std::optional<Error> error =
                test::RaisedError([&] { host::Notebook::Open(Settings(), options); });
            if (error) {
                EXPECT_TRUE(error->Description().contains(QStringLiteral("no user")))
                    << error->ToString().toStdString();
            }
            const test::TableSnapshot after = test::TableSnapshot::Take(Db());
            EXPECT_TRUE(after == before) << after.DifferencesFrom(before).toStdString();
        }
        // A session name, then a search form titled with the payload, defined twice. Texts
        // longer than a column holds are refused as a whole.
        const bool tooLong = payload.size() > 128;
        std::unique_ptr<host::Notebook> notebook;
        const test::TableSnapshot before = test::TableSnapshot::Take(Db());
        const std::optional<Error> refused = test::CaughtError([&] { notebook = Open(payload); });
        if (refused) {
            EXPECT_TRUE(tooLong) << refused->ToString().toStdString();
            const test::TableSnapshot after = test::TableSnapshot::Take(Db());
            EXPECT_TRUE(after == before) << after.DifferencesFrom(before).toStdString();
            continue;
        }
        ++sessions;
        EXPECT_EQ(notebook->Session().Name(), payload);
        EXPECT_EQ(Db().ParameterQueryValue(
                          QStringLiteral("SELECT COUNT(*) FROM eln_sessions WHERE name = :name "
                                         "AND ended IS NULL"),
                          {{QStringLiteral(":name"), payload}})
                      .toInt(),
                  1);
        pugi::xml_document form;
        pugi::xml_node root = form.append_child("searchForm");
        root.append_attribute("title").set_value(payload.toUtf8().constData());
        pugi::xml_node section = root.append_child("section");
        section.append_attribute("type") = "Oracle form 0";
        pugi::xml_node query = section.append_child("collectionQuery");
        query.append_attribute("isNameSearch") = "true";
        query.append_attribute("nameComparison") = "is";
        query.append_attribute("nameTarget").set_value(payload.toUtf8().constData());
        const QString title = payload.trimmed();
        if (title.isEmpty()) {
            EXPECT_TRUE(test::RaisedError(
                [&] { host::SearchFormBuilder(*notebook).Define(form.document_element()); }));
            continue;
        }
        const int32_t key =
            host::SearchFormBuilder(*notebook).Define(form.document_element())->Key();
        EXPECT_EQ(host::SearchFormBuilder(*notebook).Define(form.document_element())->Key(), key);
        EXPECT_EQ(notebook->SearchByTitle(title)->Key(), key);
        EXPECT_EQ(Db().ParameterQueryValue(
                          QStringLiteral("SELECT COUNT(*) FROM eln_searches WHERE title = :t"),
                          {{QStringLiteral(":t"), title}})
                      .toInt(),
                  1);
        // Its search finds the collections named after the payload.
        notebook->SearchByKey(key)->Engine()->Search(nullptr);
        const HitList hits = ProductDriver::ReadHits(
            notebook->HostDatabase(),
            QStringLiteral("SELECT collection_key, section_key FROM eln_hit_lists WHERE "
                           "session_key = %1")
                .arg(notebook->Session().Key()));
        const Notebook model = NotebookReader(Db()).Read(generated.ownerTypeKey);
        const CriteriaEvaluator evaluator(model, QDateTime::currentDateTimeUtc(), 0);
        HitList expected;
        for (const int32_t found : evaluator.ByName({true, TextComparison::kIs, payload})) {
            if (!model.IsTypeRow(found)) expected.push_back(Hit{found, std::nullopt});
        }
        EXPECT_EQ(hits, HitListModel::Sorted(expected));
    }
    EXPECT_GT(sessions, 0);
}

// One cell at a time through the recording database: the clause of every criterion, with every
// comparison word, runs as the same statement as for a plain word once its literals are masked
// and finds what the model finds. A NUL in a target gives the model's answer or an error.
TEST_P(InjectionCorpusTest, CellClausesKeepTheirShapeAndFindWhatTheModelFinds) {
    auto framework = std::make_shared<test::TestFramework>(DbPtr());
    framework->ownerCollectionTypeKey = generated.ownerTypeKey;
    const test::CellSite site = test::MakeSite(framework, 12, 7);
    test::RecordingDatabase& recorder = *framework->recorder;
    const Notebook model = NotebookReader(Db()).Read(generated.ownerTypeKey);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const CriteriaEvaluator evaluator(model, now,
                                      -QTimeZone::systemTimeZone().offsetFromUtc(now) / 60);

    // The statements a cell's clause makes the database receive, and the keys it yields.
    struct Outcome {
        QStringList shape;
        std::set<int32_t> keys;
        std::optional<Error> error;
    };
    const auto clauseOf = [&](Target target, TextComparison comparison, const QString& text) {
        const QString word = ComparisonWord(comparison);
        pugi::xml_document document;
        std::shared_ptr<QueryCell> cell;
        switch (target) {
            case kName:
            case kOwner: {
                auto query = CollectionQuery::Create(
                    DataArg(AppendCollectionQueryXml(document, {})), framework, site.cell);
                if (target == kName) {
                    query->SetIsNameSearch(true);
                    query->SetNameComparison(word);
                    query->SetNameTarget(text);
                } else {
                    query->SetIsOwnersNameSearch(true);
                    query->SetOwnersNameComparison(word);
                    query->SetOwnersNameTarget(text);
                }
                cell = query;
                break;
            }
            case kState: {
                auto query = StateQuery::Create(DataArg(AppendStateQueryXml(document, {})),
                                                framework, site.cell);
                query->SetIsSearch(true);
                query->SetNameComparison(word);
                query->SetTargetName(text);
                cell = query;
                break;
            }
            case kType: {
                auto query = CollectionTypeQuery::Create(DataArg(AppendTypeQueryXml(document, {})),
                                                         framework, site.cell);
                query->SetIsSearch(true);
                query->SetNameComparison(word);
                query->SetTargetName(text);
                cell = query;
                break;
            }
        }
        Outcome outcome;
        recorder.Clear();
        outcome.error = test::CaughtError([&] {
            const std::shared_ptr<IQVCommand> command = recorder.NewCommand();
            QString clause;
            QueryInterface<IQVCollectionQueryCell>(cell->Object())->SetClause(*command, clause);
            const std::shared_ptr<IQVRecordset> rows =
                recorder.OpenParameterRecordset(clause, command->Parameters());
            for (; !rows->AtEnd(); rows->MoveNext()) {
                outcome.keys.insert(rows->Field(rows->FieldNames().first()).toInt());
            }
            rows->Close();
        });
        outcome.shape = Masked(recorder.statements);
        return outcome;
    };
    const auto expected = [&](Target target, TextComparison comparison, const QString& text) {
        const TextCriterion criterion{true, comparison, text};
        switch (target) {
            case kName:
                return evaluator.ByName(criterion);
            case kOwner:
                return evaluator.ByOwner(criterion);
            case kState:
                return evaluator.ByState({true, comparison, text, std::nullopt});
            case kType:
                return evaluator.ByType({true, comparison, text});
        }
        return std::set<int32_t>();
    };

    std::vector<QString> payloads = test::InjectionPayloads();
    for (const QString& payload : test::LongInjectionPayloads()) payloads.push_back(payload);
    payloads.push_back(test::InjectionWithNul());
    int tried = 0;
    for (int t = kName; t <= kType; ++t) {
        const auto target = static_cast<Target>(t);
        for (int c = 0; c < 4; ++c) {
            const auto comparison = static_cast<TextComparison>(c);
            const Outcome plain = clauseOf(target, comparison, kPlain);
            ASSERT_FALSE(plain.error) << plain.error->ToString().toStdString();
            ASSERT_EQ(plain.keys, expected(target, comparison, kPlain));
            for (const QString& payload : payloads) {
                SCOPED_TRACE(QStringLiteral("%1 %2 \"%3\"")
                                 .arg(QLatin1String(kTargetNames[t]), ComparisonWord(comparison),
                                      payload.left(60))
                                 .toStdString());
                const Outcome outcome = clauseOf(target, comparison, payload);
                ++tried;
                EXPECT_EQ(outcome.shape, plain.shape);
                if (outcome.error && payload.contains(QChar(0))) continue;
                EXPECT_FALSE(outcome.error) << outcome.error->ToString().toStdString();
                EXPECT_EQ(outcome.keys, expected(target, comparison, payload));
            }
        }
    }
    std::printf("injection corpus: %zu payloads, %d clauses tried\n", payloads.size(), tried);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(InjectionCorpusTest);

// A payload quoted in a one-line query (a backslash before each quote and backslash) reaches
// the cell's XML exactly as it was, as the target of the field and comparison the query names;
// unquoted, a payload without blanks, parentheses, quotes and "@" is one word and arrives the
// same. From the cells on, the tests above show that such a target is data to the SQL.
TEST(InjectionCorpusQueryTest, PayloadsInAOneLineQueryReachTheCellsAsTheyWere) {
    struct Operator {
        const char* op;
        const char* comparison;  // name's ":" is "contains"
    };
    const Operator operators[] = {
        {":", "is"}, {"=", "is"}, {"~", "contains"}, {"^=", "starts with"}, {"$=", "ends with"}};
    struct Field {
        const char* name;
        const char* element;
        const char* target;
        const char* comparison;
    };
    const Field fields[] = {
        {"name", "collectionQuery", "nameTarget", "nameComparison"},
        {"owner", "collectionQuery", "OwnersNameTarget", "OwnersNameComparison"},
        {"state", "stateQuery", "targetName", "nameComparison"},
        {"type", "collectionTypeQuery", "targetName", "nameComparison"}};
    // The cell element of field in the one section that query compiles to.
    const auto cell = [](const QString& query, const Field& field, pugi::xml_document& document) {
        host::OneLineQuery::Compile(query).AppendSections(document.append_child("searchForm"));
        const pugi::xml_node section = document.first_child().child("section");
        EXPECT_FALSE(section.next_sibling("section"));
        return section.child(field.element);
    };
    static const QRegularExpression breaks(QStringLiteral("[\\s()\"@]"));
    int unquoted = 0;
    for (const QString& payload : test::InjectionPayloads()) {
        QString quoted = payload;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        for (const Field& field : fields) {
            const QString name = QString::fromLatin1(field.name);
            for (const Operator& op : operators) {
                const QString query =
                    name + QLatin1String(op.op) + QLatin1Char('"') + quoted + QLatin1Char('"');
                SCOPED_TRACE(query.left(80).toStdString());
                pugi::xml_document document;
                const pugi::xml_node element = cell(query, field, document);
                EXPECT_EQ(QString::fromUtf8(element.attribute(field.target).value()), payload);
                const bool contains = name == QLatin1String("name") && op.op[0] == ':';
                EXPECT_STREQ(element.attribute(field.comparison).value(),
                             contains ? "contains" : op.comparison);
            }
            if (payload.contains(breaks)) continue;
            const QString query = name + QLatin1Char(':') + payload;
            SCOPED_TRACE(query.left(80).toStdString());
            pugi::xml_document document;
            EXPECT_EQ(
                QString::fromUtf8(cell(query, field, document).attribute(field.target).value()),
                payload);
            ++unquoted;
        }
    }
    EXPECT_GT(unquoted, 40);
}

}  // namespace
}  // namespace qvsearch::oracle
