#pragma once

// Keyboard routines: focus moves, select-all, the menu key and Enter on lists, keys a box refuses.

#include <functional>

class QAbstractItemView;
class QModelIndex;
class QPoint;
class QWidget;

namespace qrv {

// Every text box selects its whole text when it gets the focus, so typing replaces it.
void SelectAllText(QWidget* textBox);
// A box of many lines selects all only when reached by Tab; a click places the caret.
void SelectAllOnFocus(QWidget* textBox);

// A list or box whose value the mouse wheel must not change while the user merely scrolls past:
// the wheel acts only once it has the focus.
void IgnoreWheelUnlessFocused(QWidget* control);

// The double quote cannot be typed into the box (free texts are written between quotes in
// profile files); every other key passes unchanged.
void BlockQuoteKey(QWidget* textBox);

// The context-menu key (and Shift+F10) on `view` runs `show` with the point, in the view's
// viewport, where the menu belongs: beside its current entry.
void OpenMenuFromKeyboard(QAbstractItemView* view, std::function<void(const QPoint&)> show);
// Choosing a row of `view`: a double-click on it, or Return or Enter on the current row, runs
// `choose` with that row. The key is taken by the list, so it does not also press the window's
// default button; with no current row it passes on as usual.
void ChooseRowByDoubleClickOrEnter(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose);

// Tab and Shift+Tab within `window` only: Qt's focus chain runs on from a window into the tool
// windows it owns (and back), without making them active.
bool MoveFocusWithinWindow(QWidget* window, bool next);

} // namespace qrv
