#pragma once

#include <memory>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch {
class IQVFramework;
}

namespace qvsearch::host {

// Saves a configuration object (a search engine, a field with a configuration): collects its
// save command, runs it through the framework's DoCommand (one transaction, all or nothing) and
// reports completion to the object. The progress text goes to the log.
class ConfigurationSaver : public IQVConfigurationSaver {
public:
    explicit ConfigurationSaver(std::weak_ptr<IQVFramework> framework)
        : mFramework(std::move(framework)) {}

    QString TypeName() const override { return QStringLiteral("ConfigurationSaver"); }
    void SaveConfigurationObject(std::shared_ptr<IQVConfigurationObject> object,
                                 const QString& progressText) override;

private:
    const std::weak_ptr<IQVFramework> mFramework;
};

}  // namespace qvsearch::host
