#pragma once

namespace qvsearch::host {

class Framework;
class ObjectCache;

// For as long as it lives, each search of the framework reads its form from the database once:
// one run of a search (its criteria set, its join type chosen, the engine's search) sees one
// form and reads it once. A form this program changes (SearchFormEditor) is read again at its
// next use; another program's change is seen by the next hold. Holds do not nest.
class FormHold {
public:
    // framework is borrowed and must outlive the hold.
    explicit FormHold(Framework& framework);
    ~FormHold();
    FormHold(const FormHold&) = delete;
    FormHold& operator=(const FormHold&) = delete;

private:
    ObjectCache& mObjects;
};

}  // namespace qvsearch::host
