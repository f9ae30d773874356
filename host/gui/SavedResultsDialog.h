#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/model/SavedResults.h"

class QTreeWidget;
class QPushButton;

namespace qvsearch::host {

// The "Saved Results" list of the window: every saved hit list with the date it was saved (the
// machine's local time), its size, the search that saved it, who saved it and its collection,
// newest first. Load (or a double-click) closes the dialog with the picked list.
class SavedResultsDialog : public QDialog {
public:
    SavedResultsDialog(const std::vector<SavedResults::Entry>& entries, QWidget* parent = nullptr);

    // The collection of the list picked to load; nothing when the dialog was closed without.
    std::optional<int32_t> Picked() const { return mPicked; }
    // Picks the row of collectionKey as a user does and loads it; false when it is not listed.
    bool PickAndLoad(int32_t collectionKey);

private:
    void LoadCurrent();

    QTreeWidget* mList = nullptr;
    QPushButton* mLoadButton = nullptr;
    std::optional<int32_t> mPicked;
};

}  // namespace qvsearch::host
