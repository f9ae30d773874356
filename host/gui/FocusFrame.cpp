#include "host/gui/FocusFrame.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QSplitter>

namespace qvsearch::host {

FocusFrame::FocusFrame(QWidget* window) : QWidget(window), mWindow(window) {
    setObjectName(QStringLiteral("mFocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { Follow(now); });
}

QColor FocusFrame::Color() {
    // A strong blue that stands out on the light and the grey of every style's controls.
    return QColor(0, 90, 200);
}

QWidget* FocusFrame::TargetOf(QWidget* focused) {
    QWidget* target = focused;
    // A text box that stands in for its spin box or combo box (its focus proxy, or the box of
    // a typed date).
    while (QWidget* const parent = target ? target->parentWidget() : nullptr) {
        if (parent->focusProxy() != target && !qobject_cast<QAbstractSpinBox*>(parent) &&
            !qobject_cast<QComboBox*>(parent)) {
            break;
        }
        target = parent;
    }
    return target;
}

void FocusFrame::Follow(QWidget* focused) {
    QWidget* const target =
        focused && focused->window() == mWindow && focused != this ? TargetOf(focused) : nullptr;
    if (target == mTarget) return;
    if (mTarget) {
        mTarget->removeEventFilter(this);
        if (auto* const view = qobject_cast<QAbstractItemView*>(mTarget.data())) {
            view->viewport()->removeEventFilter(this);
        }
    }
    mTarget = target;
    if (!mTarget || !mTarget->parentWidget()) {
        hide();
        return;
    }
    mTarget->installEventFilter(this);
    // A list repaints its viewport when its current row moves or it scrolls.
    if (auto* const view = qobject_cast<QAbstractItemView*>(mTarget.data())) {
        view->viewport()->installEventFilter(this);
    }
    // Beside its control, so that a scroll area clips both alike; but a splitter makes every
    // child widget a pane of its own, so beside a splitter's pane the frame goes a level up.
    QWidget* host = mTarget->parentWidget();
    if (qobject_cast<QSplitter*>(host) && host->parentWidget()) host = host->parentWidget();
    if (parentWidget() != host) setParent(host);
    Place();
    show();
    raise();
}

void FocusFrame::Place() {
    if (!mTarget) return;
    const int margin = kWidth + 1;
    const QRect target(mTarget->mapTo(parentWidget(), QPoint(0, 0)), mTarget->size());
    setGeometry(target.adjusted(-margin, -margin, margin, margin));
    update();
}

QRect FocusFrame::CurrentRowRect() const {
    const auto* const view = qobject_cast<const QAbstractItemView*>(mTarget.data());
    if (!view || !view->model() || !view->currentIndex().isValid()) return {};
    const QModelIndex current = view->currentIndex();
    const int columns = view->model()->columnCount(current.parent());
    QRect row;
    for (int column = 0; column < columns; ++column) {
        row |= view->visualRect(current.siblingAtColumn(column));
    }
    row &= view->viewport()->rect();
    if (row.isEmpty()) return {};
    const QPoint origin = view->viewport()->mapTo(parentWidget(), QPoint(0, 0));
    return row.translated(origin);
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (watched == mTarget) Place();
            break;
        case QEvent::Hide:
            if (watched == mTarget) hide();
            break;
        case QEvent::Show:
            if (watched == mTarget) show();
            break;
        case QEvent::Paint:
            // The viewport of a list: its current row may have moved. Only a move asks for a
            // repaint, which paints the viewport again.
            if (watched != mTarget && CurrentRowRect() != mPaintedRow) update();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent* /*event*/) {
    if (!mTarget) return;
    QPainter painter(this);
    QPen pen(Color(), kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Centred on the pen: the frame lies in the margin around the control.
    const qreal half = kWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    const QRect row = CurrentRowRect();
    mPaintedRow = row;
    if (!row.isEmpty()) {
        painter.drawRect(QRectF(row.translated(-pos())).adjusted(half, half, -half, -half));
    }
}

}  // namespace qvsearch::host
