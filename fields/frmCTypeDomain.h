#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "util/ConfirmDialog.h"

class QListWidget;

namespace qvsearch {

class CTypeDomainField;
class IQVCollectionType;
class IQVFramework;

// The modal dialog in which the user edits the domain of a collection type domain field: every
// collection type of the framework, sorted by name (case ignored), with the types of the
// field's domain checked. CTypeDomainField::Properties creates it, initializes it, shows it with
// exec() and reads NewCollectionTypes when IsOK (see ConfirmDialog).
//
// Child widgets carry their member names as objectName; each list item keeps its item key
// ("ct" + the collection type's key) as its Qt::UserRole data.
class frmCTypeDomain : public ConfirmDialog {
public:
    // Raises Error when the program has no widget application.
    static std::unique_ptr<frmCTypeDomain> Create();
    ~frmCTypeDomain() override;

    // Caption: the name of the field's definition. The field is borrowed until the dialog is
    // deleted.
    void Initialize(CTypeDomainField& field, std::shared_ptr<IQVFramework> framework);
    // The collection types of the checked items, in list order (by name); an item whose type
    // the framework no longer knows gives an empty reference.
    std::vector<std::shared_ptr<IQVCollectionType>> NewCollectionTypes() const;
    // The list position (1-based) at which an item named name goes among the items of texts,
    // which are sorted by name with case ignored: a binary search whose step is half the
    // remaining count rounded to the nearest whole number, ties to even.
    static int SortedPosition(const std::vector<QString>& texts, const QString& name);

private:
    frmCTypeDomain();

    // Adds an item with text name and item key "ct" + key at its sorted place.
    void InsertSorted(const QString& name, int32_t key, bool checked);

    // Children, owned by the dialog.
    QListWidget* mCollectionTypeList = nullptr;

    CTypeDomainField* mField = nullptr;
    std::shared_ptr<IQVFramework> mFramework;
};

}  // namespace qvsearch
