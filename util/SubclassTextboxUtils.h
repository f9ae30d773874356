#pragma once

class QWidget;

namespace qvsearch {

// The input-method hook of the editing controls' free-text boxes: while a box has the keyboard
// focus, a composition the input method has not finished yet (its preedit text) is committed
// into the box when the box loses the focus, before the box's own lost-focus handling reads its
// text. The controls hook a box when it gets the focus and unhook it when it loses it.
//
// The hooked boxes are kept in one map per thread, created on first use; a box leaves the map
// when it is unhooked or destroyed. Only the thread that owns a box may hook it.

// Hooks box. A box that is hooked already stays hooked once and the call raises error 457
// (the key is already in the map). A null box raises error 91.
void SubclassTextBox(QWidget* box);
// Unhooks box; does nothing for a box that is not hooked.
void UnsubclassTextBox(QWidget* box);
// Whether box is hooked on this thread.
bool IsTextBoxSubclassed(const QWidget* box);

}  // namespace qvsearch
