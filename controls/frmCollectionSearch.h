#pragma once

#include <cstdint>
#include <memory>

#include "util/ConfirmDialog.h"

class QComboBox;
class QLabel;

namespace qvsearch {

class CollectionSearchEngine;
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

    // Caption: the title of the engine's search. One entry per collection type of the
    // framework, in the framework's order, each with its key as item data; the engine's target
    // type is selected. An engine without a resolved target type gets an empty first entry
    // (item data 0), selected. The engine is borrowed until the dialog is deleted.
    void Initialize(CollectionSearchEngine& engine, std::shared_ptr<IQVFramework> framework);
    // The item data of the selected entry; 0 when none is selected.
    int32_t NewTargetCollectionTypeKey() const;

private:
    frmCollectionSearch();

    // Children, owned by the dialog.
    QLabel* mTargetCollectionTypeLabel = nullptr;
    QComboBox* mTargetCollectionTypeComboBox = nullptr;

    CollectionSearchEngine* mEngine = nullptr;
    std::shared_ptr<IQVFramework> mFramework;
};

}  // namespace qvsearch
