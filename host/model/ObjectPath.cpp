/*
 * Resolves an XML path, as the objects write it, to the object it addresses in one framework.
 * Resolve looks at the first element and hands it to the search, cell or field resolver. Each
 * resolver reads and checks keys with IntAttribute, loads rows through the framework's ObjectCache
 * so that the caller gets the very object the user works with, and uses EndsInTag to decide
 * between the object and its component. Every fault, whether it comes from the path or from a
 * loader, leaves through Fail as one Error.
 */
#include "host/model/ObjectPath.h"

#include <QString>
#include <string_view>

#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "host/model/ObjectCache.h"
#include "host/model/XmlNames.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"
#include "qvsearch/IQVSectionCell.h"

namespace qvsearch::host {

namespace {

// Every fault of a path is raised with the same kind and source, so callers can tell path errors
// apart from other errors.
[[noreturn]] void Fail(const QString& description) {
    throw Error(Error::kObjectError, QStringLiteral("ObjectPath::Resolve"), description);
}

// Text and comment nodes never match, even when their name would.
bool Is(pugi::xml_node node, std::string_view name) {
    return node.type() == pugi::node_element && name == node.name();
}

// The element children of node; text and comments in a path are faults too.
pugi::xml_node OnlyChild(pugi::xml_node node) {
    // Stays a null node when node has no children, so callers test the result for a missing child.
    pugi::xml_node child;
    for (pugi::xml_node each : node.children()) {
        if (each.type() != pugi::node_element) {
            Fail(QStringLiteral("the path element \"%1\" holds something other than elements")
                     .arg(NameOf(node)));
        }
        if (child) {
            Fail(QStringLiteral("the path element \"%1\" has more than one child")
                     .arg(NameOf(node)));
        }
        child = each;
    }
    return child;
}

// An absent attribute that is not required gives 0 and leaves out untouched, so an optional stays
// empty. A value must parse as a 32-bit int: "12" gives 12, while "12a", "" and values beyond the
// int range fail.
int32_t IntAttribute(pugi::xml_node node, const char* name, bool required,
                     std::optional<int32_t>* out = nullptr) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        if (required) {
            Fail(QStringLiteral("the path element \"%1\" has no attribute \"%2\"")
                     .arg(NameOf(node), QString::fromLatin1(name)));
        }
        return 0;
    }
    bool ok = false;
    const int32_t value = QString::fromUtf8(attribute.value()).toInt(&ok);
    if (!ok) {
        Fail(QStringLiteral("the attribute \"%1\" of the path element \"%2\" is not a key: \"%3\"")
                 .arg(QString::fromLatin1(name), NameOf(node),
                      QString::fromUtf8(attribute.value())));
    }
    if (out) *out = value;
    return value;
}

// A trailing "tag": true when present (and empty), false when the path ends here.
bool EndsInTag(pugi::xml_node last) {
    // The last element may have no child or exactly one. Because OnlyChild is used, a second child
    // or a text node fails here before the name is checked.
    const pugi::xml_node child = OnlyChild(last);
    if (!child) return false;
    if (!Is(child, "tag")) {
        Fail(QStringLiteral("the path element \"%1\" is not recognized under \"%2\"")
                 .arg(NameOf(child), NameOf(last)));
    }
    // "tag" carries nothing: <tag/> is accepted, but <tag x="1"/> or <tag>t</tag> fails.
    if (child.first_child() || child.first_attribute()) {
        Fail(QStringLiteral("the path element \"tag\" must be empty"));
    }
    return true;
}

// An error from loading an object becomes a path error with the loader's description.
template <typename Load>
auto Loaded(Load load) {
    // Only Error is caught. Its description is kept, while its kind and source become those of a
    // path error.
    try {
        return load();
    } catch (const Error& error) {
        Fail(error.Description());
    }
}

PathTarget ResolveSearch(Framework& framework, pugi::xml_node element) {
    PathTarget target;
    const int32_t key = IntAttribute(element, "key", true);
    // The key is checked first, so a non-numeric key fails before anything is loaded.
    target.search = Loaded([&] { return framework.Objects().Search(key); });
    target.collectionKey = target.search->CollectionKey();
    target.isComponent = EndsInTag(element);
    // With a trailing tag the object is the engine's, not the search's own.
    target.object =
        target.isComponent ? target.search->Engine()->QVObject() : target.search->QVObject();
    return target;
}

PathTarget ResolveField(Framework& framework, pugi::xml_node element) {
    PathTarget target;
    const int32_t key = IntAttribute(element, "key", true);
    std::shared_ptr<HostFieldDef> field;
    // A field definition is reached through its section type; find that type's key first.
    const QVariant typeKey = framework.HostDatabase().ParameterQueryValue(
        QStringLiteral("SELECT section_type_key FROM eln_fields WHERE primary_key = ") +
            framework.HostDatabase().ParameterMarker(QStringLiteral(":fKey")),
        {{QStringLiteral(":fKey"), key}});
    if (typeKey.isNull()) Fail(QStringLiteral("there is no field with key %1").arg(key));
    target.field =
        Loaded([&] { return framework.Objects().SectionType(typeKey.toInt()); })->FieldByKey(key);
    // Also fails when the row exists but the loaded section type does not list the field.
    if (!target.field) Fail(QStringLiteral("there is no field with key %1").arg(key));
    target.isComponent = EndsInTag(element);
    if (target.isComponent) {
        const std::shared_ptr<IQVField> tag = target.field->Tag();
        if (!tag) {
            Fail(QStringLiteral("the %1 has no component field").arg(target.field->Describe()));
        }
        target.object = tag->QVObject();
    } else {
        target.object = target.field->QVObject();
    }
    return target;
}

PathTarget ResolveCell(Framework& framework, pugi::xml_node element) {
    // The whole section/field/tag structure is checked here before the section is loaded.
    const ObjectPath::CellAddress address = ObjectPath::ReadCellAddress(element);
    PathTarget target;
    const std::shared_ptr<HostSection> section =
        Loaded([&] { return framework.Objects().Section(address.sectionKey); });
    target.collectionKey = section->CollectionKey();
    target.cell = Loaded([&] {
        // With historyAction the section builds a cell of that version; without it, the current
        // cell of the field.
        return address.historyAction
                   ? section->HistoryCell(address.fieldKey, *address.historyAction)
                   : section->CellByFieldKey(address.fieldKey);
    });
    target.isHistoryCell = address.historyAction.has_value();
    target.field = target.cell->FieldDef();
    // ReadCellAddress has already accepted this structure, so EndsInTag can only return the flag
    // here, not fail.
    target.isComponent = EndsInTag(element.child("field"));
    if (target.isComponent) {
        const std::shared_ptr<IQVSectionCell> cell = target.cell->ComponentCell();
        if (!cell)
            Fail(QStringLiteral("the %1 has no component cell").arg(target.cell->Describe()));
        target.object = cell->QVObject();
    } else {
        target.object = target.cell->QVObject();
    }
    return target;
}

}  // namespace

ObjectPath::CellAddress ObjectPath::ReadCellAddress(pugi::xml_node first) {
    if (!Is(first, "section")) {
        Fail(QStringLiteral("the path element \"%1\" does not address a cell").arg(NameOf(first)));
    }
    CellAddress address;
    // Here the key is required on both the section element and the field element; historyAction is
    // optional.
    address.sectionKey = IntAttribute(first, "key", true);
    const pugi::xml_node field = OnlyChild(first);
    if (!Is(field, "field")) {
        // A section with no child gets its own message, which names the section key.
        Fail(field
                 ? QStringLiteral("the path element \"%1\" is not recognized under \"section\"")
                       .arg(NameOf(field))
                 : QStringLiteral("the path of section %1 names no field").arg(address.sectionKey));
    }
    address.fieldKey = IntAttribute(field, "key", true);
    IntAttribute(field, "historyAction", false, &address.historyAction);
    // Called only to check the trailing part; whether a tag is present is not returned.
    EndsInTag(field);
    return address;
}

PathTarget ObjectPath::Resolve(Framework& framework, pugi::xml_node first) {
    // A null node or a leading text node reads as an empty path.
    if (!first || first.type() != pugi::node_element) Fail(QStringLiteral("the path is empty"));
    if (Is(first, "search")) return ResolveSearch(framework, first);
    if (Is(first, "section")) return ResolveCell(framework, first);
    if (Is(first, "field")) return ResolveField(framework, first);
    // Fail never returns, so no value is needed after it.
    Fail(QStringLiteral("the path element \"%1\" is not recognized").arg(NameOf(first)));
}

}  // namespace qvsearch::host
