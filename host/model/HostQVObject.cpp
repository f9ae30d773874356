/*
 * Implements the host's own IQVObject, which can only describe itself and append its path, both
 * through callbacks given at construction. Every other operation throws kObjectError. Owners such
 * as HostSearch and HostFieldDef make one lazily, capturing a description and a key, so the object
 * needs its owner only for Object().
 */
#include "host/model/HostQVObject.h"

#include "qvsearch/Error.h"

namespace qvsearch::host {

HostQVObject::HostQVObject(std::weak_ptr<IQVUnknown> owner, QString typeName, Describer describe,
                           PathAppender appendPath)
    : mOwner(std::move(owner)),
      mTypeName(std::move(typeName)),
      mDescribe(std::move(describe)),
      mAppendPath(std::move(appendPath)) {}

// arg is ignored; the text always comes from the describer given at construction.
QString HostQVObject::Description(const QVariant& /*arg*/) { return mDescribe(); }

void HostQVObject::Save(pugi::xml_node /*element*/, const QVariant& /*other*/) {
    Unsupported("Save");
}

void HostQVObject::XMLAppendData(pugi::xml_node /*parent*/, const QString& /*mode*/) {
    Unsupported("XMLAppendData");
}

pugi::xml_node HostQVObject::XMLAppendPath(pugi::xml_node parent, const QVariant& /*arg*/) {
    // A null parent is refused before the appender runs, so the appender never receives an empty
    // node.
    if (!parent) throw Error::MissingObject(mTypeName + QStringLiteral("::XMLAppendPath"));
    return mAppendPath(parent);
}

std::shared_ptr<IQVObject> HostQVObject::XMLResolve(const QString& type,
                                                    pugi::xml_node /*element*/) {
    // Resolution always fails and names the type asked for and this object, e.g. "the type "tag"
    // cannot be resolved from the search "Plates"".
    throw Error::Object(QStringLiteral("the type \"") + type +
                        QStringLiteral("\" cannot be resolved from the ") + mDescribe());
}

int32_t HostQVObject::XMLCount(pugi::xml_node element, const QString& type) {
    // XMLResolve always throws, so XMLCount raises that same error, and the return below is
    // reached in no case.
    XMLResolve(type, element);
    return 0;
}

std::shared_ptr<IQVObject> HostQVObject::XMLCreate(const QString& type,
                                                   pugi::xml_node /*element*/) {
    throw Error::Object(QStringLiteral("the type \"") + type +
                        QStringLiteral("\" is not recognized"));
}

void HostQVObject::XMLDelete(pugi::xml_node /*element*/) { Unsupported("XMLDelete"); }

void HostQVObject::XMLDeleteCollection(const QString& /*type*/, pugi::xml_node /*element*/) {
    Unsupported("XMLDeleteCollection");
}

std::shared_ptr<IQVObject> HostQVObject::XMLDuplicate(pugi::xml_node /*element*/) {
    // Unsupported is [[noreturn]], so functions that return a value need no return statement after
    // it.
    Unsupported("XMLDuplicate");
}

void HostQVObject::XMLMove(pugi::xml_node /*element*/) { Unsupported("XMLMove"); }

pugi::xml_node HostQVObject::XMLDoCommand(pugi::xml_node /*command*/,
                                          pugi::xml_document& /*result*/) {
    Unsupported("XMLDoCommand");
}

void HostQVObject::Unsupported(const char* operation) const {
    // The message reads, for example, "XMLDelete not supported for HostFieldDef".
    throw Error::Object(QString::fromLatin1(operation) + QStringLiteral(" not supported for ") +
                        mTypeName);
}

}  // namespace qvsearch::host
