/*
 * Maps component field classes to the classes of their editing controls through a fixed table of
 * pairs. Both names in a pair are made full with FullClassName before they are compared, and
 * Create uses the matched control class to make a control from the component library, then hands
 * it the site and the cell.
 */
#include "host/gui/FieldControls.h"

#include <array>
#include <utility>

#include "host/model/ComponentLibrary.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostSectionCell.h"
#include "qvsearch/ClassFactory.h"

namespace qvsearch::host {

namespace {
// Field class -> control class, both without the library name.
constexpr std::array<std::pair<const char*, const char*>, 5> kControls{{
    {"CollectionQueryFactory", "CollectionQueryCtl"},
    {"StateQueryField", "StateQueryCtl"},
    {"CollectionTypeField", "CollectionTypeQueryCtl"},
    {"UnannotatedQueryField", "UnannotatedQueryCtl"},
    {"JoinTypeField", "JoinTypeCtl"},
}};
}  // namespace

QString FieldControls::ControlClassOf(const HostFieldDef& field) {
    for (const auto& [fieldClass, controlClass] : kControls) {
        // Table entries omit the library name, so each one is made full before it is compared with
        // the field's full class name.
        if (field.ClassName() == FullClassName(QString::fromLatin1(fieldClass))) {
            return FullClassName(QString::fromLatin1(controlClass));
        }
    }
    // Create takes an empty name to mean that the column has no control.
    return QString();
}

std::shared_ptr<IQVFieldCtl> FieldControls::Create(const ComponentLibrary& library,
                                                   std::shared_ptr<HostSectionCell> cell,
                                                   std::shared_ptr<IQVFieldCtlSite> site) {
    const QString controlClass = ControlClassOf(*cell->FieldDef());
    if (controlClass.isEmpty()) return nullptr;
    // The interface name is passed alongside the template type that the result is cast to.
    std::shared_ptr<IQVFieldCtl> control = library.Create<IQVFieldCtl>(controlClass, "IQVFieldCtl");
    // The control gets its site before it is shown the cell.
    control->Initialize(std::move(site), nullptr);
    control->SetSectionCell(std::move(cell));
    return control;
}

}  // namespace qvsearch::host
