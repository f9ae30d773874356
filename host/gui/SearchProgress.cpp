/*
 * Ties a search's visible busy state to Begin and End. Begin disables the borrowed widgets,
 * enables Cancel and starts a single-shot timer; Show sets the busy cursor and reveals the bar
 * only if that timer fires while still active. End undoes what was done, restoring the override
 * cursor only when Show pushed one, so each push is paired with one pop.
 */
#include "host/gui/SearchProgress.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace qvsearch::host {

SearchProgress::SearchProgress(QStatusBar& statusBar, QPushButton& cancel,
                               QList<QPointer<QWidget>> busyWhileRunning, QObject* parent)
    : QObject(parent), mCancel(&cancel), mBusy(std::move(busyWhileRunning)) {
    auto* const bar = new QProgressBar(&statusBar);
    bar->setObjectName(QStringLiteral("mSearchProgress"));
    // Indeterminate: a search cannot tell how far it has come.
    bar->setRange(0, 0);
    // About 24 average characters wide, so the bar stays small beside the status bar's other
    // widgets.
    bar->setMaximumWidth(bar->fontMetrics().averageCharWidth() * 24);
    bar->setTextVisible(false);
    bar->hide();
    statusBar.addWidget(bar);
    mBar = bar;
    mCancel->setEnabled(false);
    mDelay.setSingleShot(true);
    mDelay.setInterval(kDelayMs);
    connect(&mDelay, &QTimer::timeout, this, [this] { Show(); });
}

SearchProgress::~SearchProgress() { End(); }

void SearchProgress::Begin() {
    // A second Begin while active is ignored: the timer is not restarted and no second cursor can
    // be pushed.
    if (mActive) return;
    mActive = true;
    for (const QPointer<QWidget>& widget : mBusy) {
        if (widget) widget->setEnabled(false);
    }
    if (mCancel) mCancel->setEnabled(true);
    mDelay.start();
}

void SearchProgress::Show() {
    if (!mActive || mShowing) return;
    mShowing = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (mBar) mBar->show();
}

void SearchProgress::End() {
    // Ending twice, or from the destructor after End, does nothing.
    if (!mActive) return;
    mActive = false;
    mDelay.stop();
    if (mShowing) {
        mShowing = false;
        QApplication::restoreOverrideCursor();
        if (mBar) mBar->hide();
    }
    if (mCancel) mCancel->setEnabled(false);
    for (const QPointer<QWidget>& widget : mBusy) {
        if (widget) widget->setEnabled(true);
    }
}

}  // namespace qvsearch::host
