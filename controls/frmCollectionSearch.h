#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "util/ConfirmDialog.h"

class QComboBox;
class QLabel;

namespace qvsearch {

class IQVCollectionType;
class IQVFramework;

// The modal dialog in which the user picks the target collection type of a search engine: the
// type of the collections that receive its results. The engine's Properties creates it,
// initializes it, shows it with exec() and reads NewTargetCollectionTypeKey when IsOK (see
// ConfirmDialog).
//
// Child widgets carry their member names as objectName.
class frmCollectionSearch : public ConfirmDialog {
public:
    // Raises Error when the program has no widget application.
    static std::unique_ptr<frmCollectionSearch> Create();
    ~frmCollectionSearch() override;

    // Caption: title, the title of the engine's search. One entry per collection type of the
    // framework, in the framework's order, each with its key as item data; target, the engine's
    // resolved target type, is selected. Without a target an empty first entry (item data 0)
    // comes first, selected.
    void Initialize(const QString& title, const std::shared_ptr<IQVCollectionType>& target,
                    std::shared_ptr<IQVFramework> framework);
    // The item data of the selected entry; 0 when none is selected.
    int32_t NewTargetCollectionTypeKey() const;

private:
    frmCollectionSearch();

    // Children, owned by the dialog.
    QLabel* mTargetCollectionTypeLabel = nullptr;
    QComboBox* mTargetCollectionTypeComboBox = nullptr;

    std::shared_ptr<IQVFramework> mFramework;
};

}  // namespace qvsearch
