#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch {
class IQVSearchEngine;
}

namespace qvsearch::host {

class ConfigurationSaver;
class Framework;
class HostForm;
class HostQVObject;

// A search definition (a row of eln_searches). Its form is the live sections of its collection
// in position order; its engine (engine_class) is created through the component library on
// first use and initialised with the framework and this search.
//
// Its own object's path is <search key="5"/>; the engine appends its "tag" below it.
class HostSearch : public IQVSearch, public std::enable_shared_from_this<HostSearch> {
public:
    struct Row {
        int32_t key = 0;
        int32_t collectionKey = 0;
        QString title;
        QString engineClass;
    };

    // The search's row; nothing when there is no search with key.
    static std::optional<Row> ReadRow(Framework& framework, int32_t key);

    HostSearch(std::weak_ptr<Framework> framework, Row row);
    ~HostSearch() override;

    // --- IQVSearch ---------------------------------------------------------------------------
    QString TypeName() const override { return QStringLiteral("HostSearch"); }
    int32_t Key() const override { return mRow.key; }
    QString Title() const override { return mRow.title; }
    // Read from the database at every call.
    QString ConfigXml() const override;
    std::shared_ptr<IQVConfigurationSaver> CollectionType() override;
    std::shared_ptr<IQVObject> QVObject() override;
    // The sections as they are now, read from the database at every call; while the
    // framework's forms are held (FormHold), the form read first.
    std::shared_ptr<IQVForm> Form() override;
    // The engine's configuration save runs as one command (CommandRouter) that is all or
    // nothing; the host keeps nothing else about it.
    void NotifySaving(std::shared_ptr<IQVObject> engine) override;

    // --- The host's side ---------------------------------------------------------------------
    int32_t CollectionKey() const { return mRow.collectionKey; }
    const QString& EngineClass() const { return mRow.engineClass; }
    QString Describe() const;
    // Form() as the host's form.
    std::shared_ptr<HostForm> HostFormNow();
    // Drops the held form (see ObjectCache::ForgetForms).
    void ForgetForm() noexcept { mHeldForm.reset(); }
    // The engine, created and initialised on first use. Raises Error when the class cannot be
    // created or its Initialize fails.
    std::shared_ptr<IQVSearchEngine> Engine() override;
    // Whether the engine's configuration names a result collection type that the notebook has
    // (its exported configuration, in which the engine resolves the type). The component's
    // results control lists hits only for such an engine; a host lists the others itself.
    bool HasResultType();
    // Retires the engine (kept until Terminate, as it may be running a call); the next Engine()
    // reads the stored configuration afresh.
    void DiscardEngine();
    // Appends <search key="..."/> under parent and returns it.
    pugi::xml_node AppendPath(pugi::xml_node parent) const;
    // Terminates and drops the engine. Never throws.
    void Terminate() noexcept;

private:
    std::shared_ptr<Framework> LockFramework() const;

    // Constant after construction.
    const std::weak_ptr<Framework> mFramework;
    const Row mRow;

    std::shared_ptr<HostQVObject> mQVObject;
    std::shared_ptr<ConfigurationSaver> mSaver;
    std::shared_ptr<IQVSearchEngine> mEngine;
    std::shared_ptr<HostForm> mHeldForm;
    std::vector<std::shared_ptr<IQVSearchEngine>> mRetired;
};

}  // namespace qvsearch::host
