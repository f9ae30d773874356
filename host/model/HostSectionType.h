#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "qvsearch/IQVHostModel.h"

namespace qvsearch::host {

class ConfigurationSaver;
class Framework;
class HostFieldDef;

// A section type (a row of eln_section_types) with its fields (eln_fields) in position order.
// It is also the host object that saves the configuration of its fields' component objects.
class HostSectionType : public IQVSectionType,
                        public std::enable_shared_from_this<HostSectionType> {
public:
    // Raises Error when there is no section type with key.
    static std::shared_ptr<HostSectionType> Load(const std::shared_ptr<Framework>& framework,
                                                 int32_t key);
    ~HostSectionType() override;

    QString TypeName() const override { return QStringLiteral("HostSectionType"); }
    int32_t FieldCount() const override;
    // Nothing for a position outside 1 to FieldCount().
    std::shared_ptr<IQVFieldDef> Field(int32_t position) override;
    void SaveConfigurationObject(std::shared_ptr<IQVConfigurationObject> object,
                                 const QString& progressText) override;

    int32_t Key() const { return mKey; }
    const QString& Name() const { return mName; }
    const std::vector<std::shared_ptr<HostFieldDef>>& Fields() const { return mFields; }
    // The field with fieldKey; nothing when it is not a field of this type.
    std::shared_ptr<HostFieldDef> FieldByKey(int32_t fieldKey) const;
    // Terminates the component objects of every field. Never throws.
    void Terminate() noexcept;

private:
    HostSectionType(std::weak_ptr<Framework> framework, int32_t key, QString name);

    // Constant after Load.
    const int32_t mKey;
    const QString mName;
    std::vector<std::shared_ptr<HostFieldDef>> mFields;
    std::shared_ptr<ConfigurationSaver> mSaver;
};

}  // namespace qvsearch::host
