#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;

namespace qvsearch::host {

// What a window shows while a search runs: Search is disabled and Cancel enabled at once, so
// clicks cannot queue up; after a short delay (a quick search should not flicker) a busy cursor
// and an indeterminate progress bar in the status bar. The widgets are borrowed; the progress
// bar is made here and belongs to the status bar.
class SearchProgress : public QObject {
public:
    static constexpr int kDelayMs = 300;

    // busyWhileRunning: disabled while a search runs (the search button, what must not change
    // under a search).
    SearchProgress(QStatusBar& statusBar, QPushButton& cancel,
                   QList<QPointer<QWidget>> busyWhileRunning, QObject* parent = nullptr);
    ~SearchProgress() override;

    void Begin();
    void End();
    bool Active() const { return mActive; }
    // Whether the busy cursor and the progress bar show now.
    bool Showing() const { return mShowing; }

private:
    void Show();

    QPointer<QProgressBar> mBar;
    QPointer<QPushButton> mCancel;
    const QList<QPointer<QWidget>> mBusy;
    QTimer mDelay;
    bool mActive = false;
    bool mShowing = false;
};

}  // namespace qvsearch::host
