/*
 * Builds the "Saved Results" picker from the given entries: one row per entry, in the order given,
 * with the entry's collection key kept as that row's item data and a Load button that is on only
 * while a row is current. A double-click, the Load button and PickAndLoad all end in LoadCurrent,
 * which copies the key into mPicked and accepts the dialog. Close rejects it and leaves mPicked
 * empty, so Picked() tells a load from a cancel.
 */
#include "host/gui/SavedResultsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qvsearch::host {

namespace {
// Column indexes in header order; kColumns is their count, used both for setColumnCount and for
// the resize loop, so a new column goes before it.
enum Column { kSaved, kHits, kSearch, kBy, kCollection, kColumns };
}  // namespace

SavedResultsDialog::SavedResultsDialog(const std::vector<SavedResults::Entry>& entries,
                                       QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SavedResultsDialog"));
    setWindowTitle(QStringLiteral("Saved Results"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        entries.empty() ? QStringLiteral("No search results have been saved in this notebook.")
                        : QStringLiteral("Pick saved results to make them the session's hits:"),
        this));
    mList = new QTreeWidget(this);
    mList->setObjectName(QStringLiteral("mSavedList"));
    mList->setRootIsDecorated(false);
    mList->setColumnCount(kColumns);
    mList->setHeaderLabels({QStringLiteral("Saved"), QStringLiteral("Hits"),
                            QStringLiteral("Search"), QStringLiteral("Saved by"),
                            QStringLiteral("Collection")});
    // The default locale groups hit counts as the user's system does, so 12345 may show as
    // "12,345" or "12.345".
    const QLocale locale;
    for (const SavedResults::Entry& entry : entries) {
        auto* item = new QTreeWidgetItem(mList);
        item->setText(kSaved,
                      entry.savedUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        item->setText(kHits, locale.toString(static_cast<qlonglong>(entry.hits)));
        item->setTextAlignment(kHits, Qt::AlignRight | Qt::AlignVCenter);
        // An entry without a search name shows "(unknown)"; the tooltip naming what found the hits
        // is added only when the entry records a finding search.
        item->setText(kSearch, entry.search.isEmpty() ? QStringLiteral("(unknown)") : entry.search);
        if (entry.found) {
            QString found = QStringLiteral("Found by %1").arg(SavedResults::SearchText(entry));
            found += QStringLiteral(" on %1.").arg(entry.found->searchedUtc.toLocalTime().toString(
                QStringLiteral("yyyy-MM-dd HH:mm")));
            item->setToolTip(kSearch, found);
        }
        item->setText(kBy, entry.savedBy);
        item->setText(kCollection,
                      QStringLiteral("%1 \"%2\"").arg(entry.collectionKey).arg(entry.name));
        // The collection key rides on the first column's item data; LoadCurrent and PickAndLoad
        // read it back from the same column and role, so all three must agree.
        item->setData(kSaved, Qt::UserRole, entry.collectionKey);
    }
    // Run after every row is added, so each column fits its longest text as well as its header.
    for (int column = 0; column < kColumns; ++column) mList->resizeColumnToContents(column);
    layout->addWidget(mList, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    mLoadButton = buttons->addButton(QStringLiteral("&Load as Hits"), QDialogButtonBox::AcceptRole);
    mLoadButton->setObjectName(QStringLiteral("mLoadButton"));
    // No row is current yet, so Load starts off; the currentItemChanged handler turns it on once a
    // row is current and off if none is.
    mLoadButton->setEnabled(false);
    layout->addWidget(buttons);
    connect(mList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { mLoadButton->setEnabled(item != nullptr); });
    connect(mList, &QTreeWidget::itemDoubleClicked, this, [this] { LoadCurrent(); });
    connect(mLoadButton, &QPushButton::clicked, this, [this] { LoadCurrent(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(760, 360);
}

void SavedResultsDialog::LoadCurrent() {
    // With no current row (an empty list) nothing is picked and the dialog stays open.
    const QTreeWidgetItem* item = mList->currentItem();
    if (!item) return;
    mPicked = item->data(kSaved, Qt::UserRole).toInt();
    accept();
}

bool SavedResultsDialog::PickAndLoad(int32_t collectionKey) {
    // Scans the rows in order and takes the first whose stored key equals collectionKey. Clicking
    // the button runs the same handler a user's click does, so mPicked is set and the dialog
    // accepted before this returns true.
    for (int row = 0; row < mList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = mList->topLevelItem(row);
        if (item->data(kSaved, Qt::UserRole).toInt() != collectionKey) continue;
        mList->setCurrentItem(item);
        mLoadButton->click();
        return true;
    }
    return false;
}

}  // namespace qvsearch::host
