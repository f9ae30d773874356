#pragma once

#include <QString>
#include <memory>

#include "qvsearch/IQVFieldCtl.h"

namespace qvsearch::host {

class ComponentLibrary;
class HostFieldDef;
class HostSectionCell;

// The editing control of each kind of criterion column, and making one for a cell.
class FieldControls {
public:
    // The full class name of the control that edits cells of the column's component field
    // ("QVSearchEngine9.StateQueryCtl" for a "QVSearchEngine9.StateQueryField" column); empty
    // for a column without one (content fields, and the type domain, which is configured in
    // its own dialog).
    static QString ControlClassOf(const HostFieldDef& field);

    // A new control of the cell's column, initialised with site and showing cell; nothing when
    // the column has no control. Raises Error when the library cannot make it.
    static std::shared_ptr<IQVFieldCtl> Create(const ComponentLibrary& library,
                                               std::shared_ptr<HostSectionCell> cell,
                                               std::shared_ptr<IQVFieldCtlSite> site);
};

}  // namespace qvsearch::host
