#pragma once

#include <QDialog>

#include "host/model/CollectionDetails.h"

class QTableWidget;

namespace qvsearch::host {

// The details of one hit (CollectionDetails): the collection's name, key, type, owner and state
// now, for a section hit its section, the table of its versions (date in local time, user,
// transition, annotation, description) and its live sections. Read-only; Close ends it.
class HitDetailsDialog : public QDialog {
public:
    explicit HitDetailsDialog(const CollectionDetails& details, QWidget* parent = nullptr);

    QTableWidget* Versions() const { return mVersions; }

private:
    QTableWidget* mVersions = nullptr;
};

}  // namespace qvsearch::host
