#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace qvsearch::host {

// A frame that shows which control has the keyboard focus, drawn whatever the style does (some
// styles show focus as a faint dotted line or a tint that a screenshot barely keeps): a solid
// line of Width() pixels in Color() just outside the control that has the focus, and, in a list
// or table, around its current row as well. It frames the control the user sees as one: a spin
// box or combo box rather than the text box inside it.
//
// The frame follows the focus within window (its parent): it is a child of the focused
// control's parent, drawn above it, moved and resized with it, and hidden while no control of
// window has the focus. It takes no mouse events.
class FocusFrame : public QWidget {
public:
    static constexpr int kWidth = 2;

    explicit FocusFrame(QWidget* window);

    // The control framed now; null while none is.
    QWidget* Target() const { return mTarget; }
    static QColor Color();
    // The control framed for the focus widget focused.
    static QWidget* TargetOf(QWidget* focused);
    // The current row of view in the frame's parent's coordinates, clipped to the view's
    // viewport; empty when there is none.
    QRect CurrentRowRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Follow(QWidget* focused);
    void Place();

    QWidget* const mWindow;
    QPointer<QWidget> mTarget;
    // The current row as last painted.
    QRect mPaintedRow;
};

}  // namespace qvsearch::host
