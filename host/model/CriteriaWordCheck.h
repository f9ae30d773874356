#pragma once

#include <QString>
#include <QStringList>

namespace qvsearch::host {

class Framework;
class HostSearch;

// Warns of a state or collection type word in a search's stored criteria that matches no state
// or type of the notebook ("Aproved"): such a criterion is legal and the search runs, but it can
// find nothing, which a user rarely means. Comparisons are the criteria's own ("is", "contains",
// "starts with", "ends with"), without regard to case, as the searches compare.
class CriteriaWordCheck {
public:
    // framework is borrowed and must outlive the check.
    explicit CriteriaWordCheck(Framework& framework) : mFramework(framework) {}

    // One sentence per criterion that is on and matches nothing, for example
    // `the state "Aproved" in the section "Approved experiments" matches no state of the
    // notebook`; empty when every word matches something.
    QStringList Warnings(HostSearch& search);

private:
    Framework& mFramework;
};

}  // namespace qvsearch::host
