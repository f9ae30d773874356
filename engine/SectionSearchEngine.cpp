/*
 * Gives a search whose results are sections by delegating to one CollectionSearchEngine. Engine()
 * creates that engine on first use, Initialize marks it as a section search before initializing
 * it, and every interface method passes its arguments straight through. The held engine is the
 * only state. Terminate ends and releases it, and the destructor calls Terminate, so a held engine
 * is terminated before it is released. A call after Terminate works on a new engine that has been
 * neither marked nor initialized.
 */
#include "engine/SectionSearchEngine.h"

#include "engine/CollectionSearchEngine.h"

namespace qvsearch {

SectionSearchEngine::SectionSearchEngine() : ComponentObject("SectionSearchEngine") {}

// Ending here as well means a section engine dropped without an explicit Terminate still
// terminates its held engine.
SectionSearchEngine::~SectionSearchEngine() { Terminate(); }

void SectionSearchEngine::Terminate() {
    // Either nothing was created yet or Terminate already ran, so there is nothing to end and
    // repeated calls do nothing.
    if (!mEngine) return;
    mEngine->Terminate();
    // Released after its Terminate, so the next Engine() call builds a fresh engine instead of
    // reusing one that has ended.
    mEngine.reset();
}

CollectionSearchEngine& SectionSearchEngine::Engine() {
    // Any forwarding method may be the first call, so each one goes through Engine() rather than
    // reading mEngine directly.
    if (!mEngine) mEngine = std::make_shared<CollectionSearchEngine>();
    return *mEngine;
}

std::shared_ptr<IQVCollectionType> SectionSearchEngine::TargetType() {
    return Engine().TargetType();
}

// --- IQVSearchEngine -------------------------------------------------------------------------

std::shared_ptr<IQVUnknown> SectionSearchEngine::Object() { return SharedAs<IQVUnknown>(); }

std::shared_ptr<IQVObject> SectionSearchEngine::QVObject() { return SharedAs<IQVObject>(); }

void SectionSearchEngine::Initialize(std::shared_ptr<IQVFramework> framework,
                                     std::shared_ptr<IQVSearch> search, const DataArg& data) {
    CollectionSearchEngine& engine = Engine();
    // Set before InitializeBody, so the flag is already in place for everything the body does;
    // Initialize is the only place here that sets it.
    engine.SetIsSectionSearch(true);
    engine.InitializeBody(std::move(framework), std::move(search), data);
}

void SectionSearchEngine::Delete() { Engine().Delete(); }

void SectionSearchEngine::Load(pugi::xml_node element) { Save(element, QVariant()); }

void SectionSearchEngine::SaveResults(std::shared_ptr<IQVUnknown> target,
                                      std::shared_ptr<IQVCollectionCreator> creator) {
    Engine().SaveResults(std::move(target), std::move(creator));
}

void SectionSearchEngine::Search(std::shared_ptr<IQVResultsCtl> resultsControl) {
    Engine().Search(std::move(resultsControl));
}

void SectionSearchEngine::Properties() { Engine().Properties(); }

// --- IQVObject -------------------------------------------------------------------------------

QString SectionSearchEngine::Description(const QVariant& arg) { return Engine().Description(arg); }

void SectionSearchEngine::Save(pugi::xml_node element, const QVariant& other) {
    Engine().Save(element, other);
}

void SectionSearchEngine::XMLAppendData(pugi::xml_node parent, const QString& mode) {
    Engine().XMLAppendData(parent, mode);
}

pugi::xml_node SectionSearchEngine::XMLAppendPath(pugi::xml_node parent, const QVariant& arg) {
    return Engine().XMLAppendPath(parent, arg);
}

std::shared_ptr<IQVObject> SectionSearchEngine::XMLResolve(const QString& type,
                                                           pugi::xml_node element) {
    return Engine().XMLResolve(type, element);
}

int32_t SectionSearchEngine::XMLCount(pugi::xml_node element, const QString& type) {
    return Engine().XMLCount(element, type);
}

std::shared_ptr<IQVObject> SectionSearchEngine::XMLCreate(const QString& type,
                                                          pugi::xml_node element) {
    return Engine().XMLCreate(type, element);
}

void SectionSearchEngine::XMLDelete(pugi::xml_node element) { Engine().XMLDelete(element); }

void SectionSearchEngine::XMLDeleteCollection(const QString& type, pugi::xml_node element) {
    Engine().XMLDeleteCollection(type, element);
}

std::shared_ptr<IQVObject> SectionSearchEngine::XMLDuplicate(pugi::xml_node element) {
    return Engine().XMLDuplicate(element);
}

void SectionSearchEngine::XMLMove(pugi::xml_node element) { Engine().XMLMove(element); }

pugi::xml_node SectionSearchEngine::XMLDoCommand(pugi::xml_node command,
                                                 pugi::xml_document& result) {
    return Engine().XMLDoCommand(command, result);
}

// --- IQVConfigurationObject ------------------------------------------------------------------

void SectionSearchEngine::AppendSaveCommand(pugi::xml_document& commands) {
    Engine().AppendSaveCommand(commands);
}

void SectionSearchEngine::SaveCompleted() { Engine().SaveCompleted(); }

}  // namespace qvsearch
