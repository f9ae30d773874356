#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "qvsearch/IQVObject.h"

namespace qvsearch::host {

// The own IQVObject of a host object (search, field definition, section cell): its description
// and the path it appends, under which a component object appends its "tag". The other object
// operations are the component's, not the host object's, and are refused with kObjectError.
class HostQVObject : public IQVObject {
public:
    using PathAppender = std::function<pugi::xml_node(pugi::xml_node parent)>;
    using Describer = std::function<QString()>;

    // owner: the host object (not kept alive by this one). typeName: its type name, used in the
    // refusals ("XMLDelete not supported for HostSearch").
    HostQVObject(std::weak_ptr<IQVUnknown> owner, QString typeName, Describer describe,
                 PathAppender appendPath);

    QString TypeName() const override { return mTypeName; }

    std::shared_ptr<IQVUnknown> Object() override { return mOwner.lock(); }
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

private:
    [[noreturn]] void Unsupported(const char* operation) const;

    const std::weak_ptr<IQVUnknown> mOwner;
    const QString mTypeName;
    const Describer mDescribe;
    const PathAppender mAppendPath;
};

}  // namespace qvsearch::host
