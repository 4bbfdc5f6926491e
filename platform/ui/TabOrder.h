#pragma once

#include <QList>

class QWidget;

namespace tsln::ui
{

// The inputs and buttons under root in the order a reader meets them: as the layouts place them
// (a grid row by row, a box in its direction, a form label before field), a tab widget's tabs
// before its pages, widgets placed by hand top to bottom and left to right. Controls are not
// entered (a combo's own editor is the combo's business); other windows are left out.
QList<QWidget*> readingOrder(QWidget* root);

// Lets tool bar buttons take the focus from the keyboard, and makes Tab leave a multi-line input
// instead of typing a tab.
void prepareKeyboardNavigation(QWidget* root);

// The widgets of readingOrder(root) that Tab stops at now: shown, enabled, taking the focus by
// Tab; of a group of exclusive radio buttons only the checked one (the first when none is).
QList<QWidget*> tabStops(QWidget* root);

// Moves the focus from the widget that has it to the next (or previous) tab stop of root, wrapping
// round when wrap is set. False, with the focus left alone, when the focus is not on one of root's
// tab stops or, without wrap, when it would leave root.
bool focusNextInReadingOrder(QWidget* root, bool next, bool wrap);

} // namespace tsln::ui
