/*
 * Provides the EngineTest fixture's setup and teardown, the factory-based creation of engines, the
 * standard form and the helpers that send a "search" command. SetUp loads the engine dataset,
 * starts two host sessions of the same user, keeps both keys and builds the framework on session A
 * only, so session B is a second, untouched session. Every engine, join type field and cell made
 * here is recorded in a member list, and TearDown terminates all of them before it releases the
 * search, the framework and the database test. RunSearch wraps the join type in a <search> element
 * and hands it, with a fresh <result> document, to the engine's XMLDoCommand.
 */
#include "EngineTest.h"

#include "ClauseCells.h"
#include "engine/CollectionSearchEngine.h"
#include "engine/SectionSearchEngine.h"
#include "fields/JoinTypeField.h"
#include "host/model/HostSession.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/IQVSectionCell.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::test {

QString ClauseA() {
    return QStringLiteral(
        "SELECT section_set_key FROM ELN_collections WHERE section_set_key IN (10, 11, 13, 14)");
}

QString ClauseB() {
    return QStringLiteral(
        "SELECT section_set_key FROM ELN_collections WHERE section_set_key IN (11, 12, 13, 14)");
}

// Holds section primary keys rather than collection keys, which is why the standard form wraps it
// in a FixedSectionCell and not a FixedCollectionCell.
QString SectionClause() {
    return QStringLiteral(
        "SELECT primary_key FROM ELN_sections WHERE primary_key IN (101, 102, 111, 120, 141)");
}

void EngineTest::SetUp() {
    DatabaseTest::SetUp();
    // A fatal failure in the database setup means there is no usable database, so the dataset,
    // sessions and framework are not built.
    if (HasFatalFailure()) return;
    EngineDataset::Load(Db());
    const auto sessionA = host::HostSession::Start(Db(), EngineDataset::kUser, QString());
    const auto sessionB = host::HostSession::Start(Db(), EngineDataset::kUser, QString());
    mSessionA = sessionA->Key();
    mSessionB = sessionB->Key();
    framework = std::make_shared<TestFramework>(DbPtr(), sessionA, EngineDataset::kUser);
    search = std::make_shared<TestSearch>(EngineDataset::kSearchKey, QStringLiteral("Experiments"));
}

void EngineTest::TearDown() {
    // The three kinds are terminated before any list is cleared, so each object is still held
    // while its Terminate runs; search and framework are released only afterwards.
    for (const auto& engine : mEngines) engine->Terminate();
    for (const auto& field : mFields) field->Terminate();
    for (const auto& cell : mCells) cell->Terminate();
    mCells.clear();
    mEngines.clear();
    mFields.clear();
    search.reset();
    framework.reset();
    DatabaseTest::TearDown();
}

namespace {
// The class name is qualified with kLibraryName and a dot, so "JoinTypeField" is requested as
// kLibraryName followed by ".JoinTypeField".
std::shared_ptr<IQVUnknown> CreateByName(const char* className) {
    return DllGetClassObject()->CreateInstance(QString::fromLatin1(kLibraryName) +
                                               QLatin1Char('.') + QString::fromLatin1(className));
}
}  // namespace

std::shared_ptr<CollectionSearchEngine> EngineTest::NewCollectionEngine() {
    // The factory hands back an IQVUnknown; the cast reaches the concrete engine class so that
    // Initialize and QVObject can be called on it.
    auto engine =
        std::dynamic_pointer_cast<CollectionSearchEngine>(CreateByName("CollectionSearchEngine"));
    engine->Initialize(framework, search, DataArg());
    // Each new engine replaces the previous command target, so after NewCollectionEngine and then
    // NewSectionEngine the framework's commands reach the section engine.
    framework->SetCommandTarget(engine->QVObject());
    mEngines.push_back(engine);
    return engine;
}

std::shared_ptr<SectionSearchEngine> EngineTest::NewSectionEngine() {
    auto engine =
        std::dynamic_pointer_cast<SectionSearchEngine>(CreateByName("SectionSearchEngine"));
    engine->Initialize(framework, search, DataArg());
    framework->SetCommandTarget(engine->QVObject());
    mEngines.push_back(engine);
    return engine;
}

void EngineTest::AddJoinTypeField(TestSection& section, int32_t value) {
    const auto field = std::dynamic_pointer_cast<IQVField>(CreateByName("JoinTypeField"));
    // Recorded before Initialize, so TearDown still terminates the field when a later step of this
    // method fails the test.
    mFields.push_back(field);
    const std::shared_ptr<TestHostSectionCell> hostCell =
        section.AddField(QStringLiteral("Join"), field);
    field->Initialize(framework, hostCell->Field(), DataArg());
    const std::shared_ptr<IQVSectionCell> cell = field->QVSectionCell(hostCell, DataArg());
    // The host cell holds the cell's object, and mCells holds the cell, so both stay alive until
    // TearDown terminates the cell.
    hostCell->HoldObject(cell->Object());
    mCells.push_back(cell);
    // The value travels as a <joinType value="N"/> element passed to the cell object's Save with
    // an empty QVariant; for value 6 the element is <joinType value="6"/>.
    pugi::xml_document document;
    pugi::xml_node element = document.append_child("joinType");
    element.append_attribute("value").set_value(value);
    cell->QVObject()->Save(element, QVariant());
}

void EngineTest::BuildStandardForm(std::optional<int32_t> joinType) {
    const std::shared_ptr<TestSection> first = search->AddSection(framework);
    // Added first, so when a join type is given the join field comes before A, B and Sections in
    // section 1.
    if (joinType) AddJoinTypeField(*first, *joinType);
    first->AddField(QStringLiteral("A"), nullptr, std::make_shared<FixedCollectionCell>(ClauseA()));
    first->AddField(QStringLiteral("B"), nullptr, std::make_shared<FixedCollectionCell>(ClauseB()));
    first->AddField(QStringLiteral("Sections"), nullptr,
                    std::make_shared<FixedSectionCell>(SectionClause()));

    const std::shared_ptr<TestSection> second = search->AddSection(framework);
    // The clause ends with the database's own marker for ":cKey", and the cell binds :cKey to 12,
    // so the same test runs on each backend's parameter syntax.
    second->AddField(
        QStringLiteral("C"), nullptr,
        std::make_shared<FixedCollectionCell>(
            QStringLiteral("SELECT section_set_key FROM ELN_collections WHERE section_set_key = ") +
                Db().ParameterMarker(QStringLiteral(":cKey")),
            QStringLiteral(":cKey"), QVariant(12)));
    second->AddField(QStringLiteral("Empty"), nullptr,
                     std::make_shared<FixedCollectionCell>(QString()));

    const std::shared_ptr<TestSection> third = search->AddSection(framework);
    third->AddField(QStringLiteral("Plain"), nullptr, std::make_shared<PlainCell>());
    third->AddField(QStringLiteral("Empty too"), nullptr,
                    std::make_shared<FixedCollectionCell>(QString()));
}

void EngineTest::RunSearch(IQVObject& engine, std::optional<int32_t> joinType) {
    pugi::xml_document command;
    pugi::xml_node element = command.append_child("search");
    // With no join type the command has no joinType attribute at all, not an empty one.
    if (joinType) element.append_attribute("joinType").set_value(*joinType);
    pugi::xml_document result;
    // The engine gets a document with a <result> root to write into; its content is not looked at
    // here.
    result.append_child("result");
    engine.XMLDoCommand(element, result);
}

Error EngineTest::SearchError(IQVObject& engine, std::optional<int32_t> joinType) {
    // When the call raises nothing, an Error with number 0 and empty source and description stands
    // in its place, so a check on Number() sees 0.
    return RaisedError([&] { RunSearch(engine, joinType); })
        .value_or(Error(0, QString(), QString()));
}

}  // namespace qvsearch::test
