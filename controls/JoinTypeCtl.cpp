/*
 * Edits a join type cell through one combo box whose row index is the cell's JoinTypeEnum value.
 * Load finds the cell on the host section cell, shows the list only while the host is editing
 * without a history action, and selects the stored value. Validate writes the selected row back,
 * Saved compares the two, and Render writes the caption of the stored value.
 */
#include "controls/JoinTypeCtl.h"

#include <QComboBox>
#include <QTextCursor>

#include "qvsearch/IQVHostModel.h"
#include "util/WidgetFontObject.h"

namespace qvsearch {

namespace {

// By JoinTypeEnum value.
const QStringList kCaptions = {QStringLiteral("Create a New Set of Search Results"),
                               QStringLiteral("Refine the Previous Search By Collection"),
                               QStringLiteral("Refine the Previous Search By Section"),
                               QStringLiteral("Exclude Collections from the Previous Search"),
                               QStringLiteral("Exclude Sections from the Previous Search"),
                               QStringLiteral("Add to the Previous Search"),
                               QStringLiteral("Remove from the Previous Search")};

}  // namespace

JoinTypeCtl::JoinTypeCtl()
    : FieldCtl("JoinTypeCtl", 4800, 315),
      mListBox(AddChild<QComboBox>("mListBox", {0, 0, 4815, 315})) {
    SetWidgetFontForUserLanguage(*mListBox, false, 0);
}

void JoinTypeCtl::FillLists() {
    FillListWhenEmpty(mListBox, kCaptions);
    mListBox->setCurrentIndex(kJoinTypeReplace);
}

void JoinTypeCtl::Load() {
    const std::shared_ptr<IQVHostSectionCell>& host = HostCellPtr();
    // Clearing mCell when there is no host makes Validate, Saved and Render do nothing until the
    // next Load.
    mCell = host ? QueryInterface<JoinType>(host->Object()) : nullptr;
    if (!host) return;
    mListBox->setVisible(host->Editing() && !host->HistoryAction().has_value());
    if (!mCell) return;
    // A value outside the list selects nothing, and Validate then keeps it.
    const int value = mCell->Value();
    // With seven captions, a stored 9 gives index -1, an empty selection.
    mListBox->setCurrentIndex(value >= 0 && value < mListBox->count() ? value : -1);
}

void JoinTypeCtl::Validate() {
    if (!mCell || mListBox->currentIndex() < 0) return;
    mCell->SetValue(static_cast<JoinTypeEnum>(mListBox->currentIndex()));
}

bool JoinTypeCtl::Saved() {
    const std::shared_ptr<IQVHostSectionCell>& host = HostCellPtr();
    if (!host) return true;
    if (!host->Saved()) return false;
    // A list that selects nothing shows a stored value outside the list, which Validate keeps.
    return !mCell || mListBox->currentIndex() < 0 || mCell->Value() == mListBox->currentIndex();
}

void JoinTypeCtl::Render(QTextCursor& range) {
    if (!mCell) return;
    const int value = mCell->Value();
    // Guards the caption lookup, so an out-of-range value renders no line.
    if (value < 0 || value >= kCaptions.size()) return;
    WriteLines(range, {kCaptions[value]});
}

}  // namespace qvsearch
