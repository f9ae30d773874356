/*
 * Loads a section type's name and its field definitions from the database in one call, then serves
 * the fields by position or by key. Load appends one HostFieldDef per eln_fields row, in position
 * then key order, and each receives the type as its owner. Component configuration saves go to a
 * ConfigurationSaver made with the type. Terminate reaches every field and also runs from the
 * destructor.
 */
#include "host/model/HostSectionType.h"

#include "host/db/Database.h"
#include "host/model/ConfigurationSaver.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

// The framework goes only to the saver; the type keeps no framework pointer of its own.
HostSectionType::HostSectionType(std::weak_ptr<Framework> framework, int32_t key, QString name)
    : mKey(key),
      mName(std::move(name)),
      mSaver(std::make_shared<ConfigurationSaver>(std::move(framework))) {}

HostSectionType::~HostSectionType() { Terminate(); }

// Both queries filter by the type key, so one parameter map and one marker serve them both.
std::shared_ptr<HostSectionType> HostSectionType::Load(const std::shared_ptr<Framework>& framework,
                                                       int32_t key) {
    Database& database = framework->HostDatabase();
    const Params keyParam{{QStringLiteral(":stKey"), key}};
    const QString marker = database.ParameterMarker(QStringLiteral(":stKey"));
    const std::shared_ptr<IQVRecordset> type = database.OpenParameterRecordset(
        QStringLiteral("SELECT name FROM eln_section_types WHERE primary_key = ") + marker,
        keyParam);
    if (type->AtEnd()) {
        throw Error(Error::kObjectError, QStringLiteral("HostSectionType::Load"),
                    QStringLiteral("there is no section type with key %1").arg(key));
    }
    // Built with new because the constructor is private and make_shared cannot reach it. It must
    // already be in a shared_ptr when the fields are made, since each HostFieldDef receives it.
    std::shared_ptr<HostSectionType> sectionType(
        new HostSectionType(framework, key, type->Field(QStringLiteral("name")).toString()));
    type->Close();

    const std::shared_ptr<IQVRecordset> fields = database.OpenParameterRecordset(
        QStringLiteral("SELECT primary_key, position, name, field_type, class_name FROM eln_fields"
                       " WHERE section_type_key = ") +
            marker + QStringLiteral(" ORDER BY position, primary_key"),
        keyParam);
    // Equal positions are ordered by primary_key. Field(position) indexes this vector, not the
    // stored position, so stored positions 10 and 20 give Field(1) and Field(2).
    for (; !fields->AtEnd(); fields->MoveNext()) {
        HostFieldDef::Row row;
        row.key = fields->Field(QStringLiteral("primary_key")).toInt();
        row.position = fields->Field(QStringLiteral("position")).toInt();
        row.name = fields->Field(QStringLiteral("name")).toString();
        row.fieldType = fields->Field(QStringLiteral("field_type")).toString();
        const QVariant className = fields->Field(QStringLiteral("class_name"));
        // A NULL class_name becomes an empty string.
        row.className = className.isNull() ? QString() : className.toString();
        sectionType->mFields.push_back(
            std::make_shared<HostFieldDef>(framework, sectionType, std::move(row)));
    }
    fields->Close();
    return sectionType;
}

int32_t HostSectionType::FieldCount() const { return static_cast<int32_t>(mFields.size()); }

// Positions are 1-based. With three fields, Field(1) is mFields[0] and Field(3) is mFields[2],
// while Field(0) and Field(4) give null.
std::shared_ptr<IQVFieldDef> HostSectionType::Field(int32_t position) {
    if (position < 1 || position > FieldCount()) return nullptr;
    return mFields[static_cast<size_t>(position - 1)];
}

void HostSectionType::SaveConfigurationObject(std::shared_ptr<IQVConfigurationObject> object,
                                              const QString& progressText) {
    mSaver->SaveConfigurationObject(std::move(object), progressText);
}

// A linear search in position order; the first field with the key is returned.
std::shared_ptr<HostFieldDef> HostSectionType::FieldByKey(int32_t fieldKey) const {
    for (const std::shared_ptr<HostFieldDef>& field : mFields) {
        if (field->Key() == fieldKey) return field;
    }
    return nullptr;
}

void HostSectionType::Terminate() noexcept {
    for (const std::shared_ptr<HostFieldDef>& field : mFields) field->Terminate();
}

}  // namespace qvsearch::host
