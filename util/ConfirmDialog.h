#pragma once

#include <QDialog>

class QPushButton;
class QVBoxLayout;

namespace qvsearch {

// A modal dialog that the user confirms with OK or leaves with Cancel. Both buttons only hide it,
// which ends exec(); Escape and the window's close button reject it, which hides it too. IsOK
// says whether OK was pressed; the caller deletes the dialog. The buttons carry the names
// mOKButton and mCancelButton and the font of the user's language.
class ConfirmDialog : public QDialog {
public:
    // Whether the user pressed OK.
    bool IsOK() const { return mConfirmed; }

protected:
    // objectName: the dialog's own name.
    explicit ConfirmDialog(const QString& objectName);

    // Clears what OK said, for a dialog that is initialized again.
    void ClearConfirmed() { mConfirmed = false; }

    // Puts the row of the two buttons under the dialog's content in layout.
    void AddButtonRow(QVBoxLayout& layout);

    // Children, owned by the dialog.
    QPushButton* const mOKButton;
    QPushButton* const mCancelButton;

private:
    bool mConfirmed = false;
};

}  // namespace qvsearch
