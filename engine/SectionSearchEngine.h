#pragma once

#include <memory>

#include "core/ComponentObject.h"
#include "core/TargetTypeSource.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch {

class CollectionSearchEngine;

// The search engine of a search whose results are sections. It has no logic of its own: it
// holds one CollectionSearchEngine with IsSectionSearch set and forwards every call to it, so
// errors name the held engine's class ("CollectionSearchEngine::XMLSearch/...").
//
// The held engine is created on first use and released by Terminate; a later call creates a
// fresh one, which has no framework object until it is initialized again.
class SectionSearchEngine : public ComponentObject,
                            public IQVSearchEngine,
                            public IQVObject,
                            public IQVConfigurationObject,
                            public TargetTypeSource {
public:
    SectionSearchEngine();
    ~SectionSearchEngine() override;

    // Own interface, also IQVSearchEngine::Terminate; never throws.
    void Terminate() override;

    // The held engine (created when there is none).
    CollectionSearchEngine& Engine();

    // TargetTypeSource: the held engine's.
    std::shared_ptr<IQVCollectionType> TargetType() override;

    // IQVSearchEngine
    std::shared_ptr<IQVUnknown> Object() override;
    std::shared_ptr<IQVObject> QVObject() override;
    void Initialize(std::shared_ptr<IQVFramework> framework, std::shared_ptr<IQVSearch> search,
                    const DataArg& data) override;
    void Delete() override;
    void Load(pugi::xml_node element) override;
    void SaveResults(std::shared_ptr<IQVUnknown> target,
                     std::shared_ptr<IQVCollectionCreator> creator) override;
    void Search(std::shared_ptr<IQVResultsCtl> resultsControl) override;
    void Properties() override;

    // IQVObject
    QString Description(const QVariant& arg) override;
    void Save(pugi::xml_node element, const QVariant& other) override;
    void XMLAppendData(pugi::xml_node parent, const QString& mode) override;
    pugi::xml_node XMLAppendPath(pugi::xml_node parent, const QVariant& arg) override;
    std::shared_ptr<IQVObject> XMLResolve(const QString& type, pugi::xml_node element) override;
    int32_t XMLCount(pugi::xml_node element, const QString& type) override;
    std::shared_ptr<IQVObject> XMLCreate(const QString& type, pugi::xml_node element) override;
    void XMLDelete(pugi::xml_node element) override;
    void XMLDeleteCollection(const QString& type, pugi::xml_node element) override;
    std::shared_ptr<IQVObject> XMLDuplicate(pugi::xml_node element) override;
    void XMLMove(pugi::xml_node element) override;
    pugi::xml_node XMLDoCommand(pugi::xml_node command, pugi::xml_document& result) override;

    // IQVConfigurationObject
    void AppendSaveCommand(pugi::xml_document& commands) override;
    void SaveCompleted() override;

private:
    std::shared_ptr<CollectionSearchEngine> mEngine;
};

}  // namespace qvsearch
