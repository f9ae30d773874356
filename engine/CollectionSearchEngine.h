#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "core/ComponentObject.h"
#include "core/TargetTypeSource.h"
#include "engine/TargetTypeConfiguration.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"
#include "qvsearch/Types.h"

namespace qvsearch {

class IQVCollectionType;
class IQVDatabase;
class IQVForm;
class IQVFramework;
class IQVSearch;

// The search engine of a search whose results are collections (or sections, when held by the
// section search engine with IsSectionSearch set). It answers the host's "search" and
// "saveSearchResults" commands, keeps the session's hit list in ELN_hit_lists and stores its one
// setting, the target collection type, in ELN_searches.config_xml.
//
// Host objects given to Initialize are held until Terminate, which drops them; nothing calls the
// host after that.
class CollectionSearchEngine : public ComponentObject,
                               public IQVSearchEngine,
                               public IQVObject,
                               public IQVConfigurationObject,
                               public TargetTypeSource {
public:
    CollectionSearchEngine();
    ~CollectionSearchEngine() override;

    // Own interface. Terminate is also IQVSearchEngine::Terminate; never throws.
    void Terminate() override;
    bool IsSectionSearch() const { return mIsSectionSearch; }

    // For the other classes of the library.
    void SetIsSectionSearch(bool value) { mIsSectionSearch = value; }
    // Initialize without touching IsSectionSearch.
    void InitializeBody(std::shared_ptr<IQVFramework> framework, std::shared_ptr<IQVSearch> search,
                        const DataArg& data);
    int32_t TargetTypeKey() const { return mConfiguration.Key(); }
    void SetTargetTypeKey(int32_t key) { mConfiguration.SetKey(key); }
    QString TargetTypeName() const { return mConfiguration.Name(); }
    // TargetTypeSource: the target collection type, resolved through the framework's collection
    // types and cached; null when there is none.
    std::shared_ptr<IQVCollectionType> TargetType() override;
    bool Saved() const { return mConfiguration.Saved(); }
    // The result nodes of the last Search; empty before the first.
    const XmlNodeList& LastResults() const { return mLastResults; }

    // IQVSearchEngine (Object and QVObject serve the other interfaces too)
    std::shared_ptr<IQVUnknown> Object() override;
    std::shared_ptr<IQVObject> QVObject() override;
    void Initialize(std::shared_ptr<IQVFramework> framework, std::shared_ptr<IQVSearch> search,
                    const DataArg& data) override;
    void Delete() override;
    void Load(pugi::xml_node element) override;
    void SaveResults(std::shared_ptr<IQVUnknown> target,
                     std::shared_ptr<IQVCollectionCreator> creator) override;
    // Sends a "search" command for the form through the framework and shows the reply's result
    // nodes in resultsControl (may be null). The join type is the value of the join type cell
    // of the form's first section; without such a cell the request carries no join type and
    // replaces the previous hits.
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
    // Command handlers; each returns its answer element, appended to result's root element.
    pugi::xml_node XMLSearch(pugi::xml_node command, pugi::xml_document& result);
    pugi::xml_node XMLSaveSearchResults(pugi::xml_node command, pugi::xml_document& result);

    // Runs one search of the form and combines its hits with the session's previous ones as
    // joinType says. The whole change of the hit list is one transaction of the host connection:
    // on an error the session's hits are what they were before.
    void AppendQueryResults(JoinTypeEnum joinType, pugi::xml_node searchElement);

    // Host objects; each raises the missing-object error (91) when the reference is empty.
    IQVFramework& Framework() const;
    IQVSearch& HostSearch() const;
    std::shared_ptr<IQVDatabase> Database() const;
    // Writes the configuration into ELN_searches.config_xml of the search's row.
    void StoreConfiguration();

    // Held from Initialize to Terminate.
    std::shared_ptr<IQVFramework> mFramework;
    std::shared_ptr<IQVSearch> mSearch;

    TargetTypeConfiguration mConfiguration;
    XmlNodeList mLastResults;
    // The form Search read for the join type, while its search command runs: the command reads
    // the same form, unchanged in between.
    std::shared_ptr<IQVForm> mFormOfSearch;
    bool mIsSectionSearch = false;
};

}  // namespace qvsearch
