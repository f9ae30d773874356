/*
 * Builds the control's single check box with the caption and keeps its width matched to the
 * window's content area on every resize. Load looks up the unannotated query cell of the host
 * section cell, or null when there is no host.
 */
#include "controls/UnannotatedQueryCtl.h"

#include <QCheckBox>
#include <QEvent>
#include <QTextCursor>

#include "controls/EventFilter.h"
#include "qvsearch/IQVHostModel.h"

namespace qvsearch {

namespace {
const QString kCaption = QStringLiteral("Unannotated Version Query");
}  // namespace

UnannotatedQueryCtl::UnannotatedQueryCtl()
    : FieldCtl("UnannotatedQueryCtl", 4800, 3600),
      mCheckBox(AddChild<QCheckBox>("mCheckBox", {0, 0, 4575, 255})) {
    mCheckBox->setText(kCaption);
    QWidget* window = &Ui();
    window->installEventFilter(
        new EventFilter(Handlers(), [this, window](QObject* watched, QEvent* event) {
            if (watched == window && event->type() == QEvent::Resize) {
                mCheckBox->resize(window->contentsRect().width(), mCheckBox->height());
            }
            // Returning false lets the window handle its own resize as usual; the filter only
            // watches.
            return false;
        }));
}

void UnannotatedQueryCtl::Load() {
    const std::shared_ptr<IQVHostSectionCell>& host = HostCellPtr();
    mCell = host ? QueryInterface<UnannotatedQuery>(host->Object()) : nullptr;
}

void UnannotatedQueryCtl::Render(QTextCursor& range) { WriteLines(range, {kCaption}); }

}  // namespace qvsearch
