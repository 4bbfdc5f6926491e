#pragma once

class QListWidget;

namespace tsln::ui
{

// A screen reader hears the items of a list of check marks as check boxes: each item is an
// accessible child with the role CheckBox, its text as name, and whether it is checked; the
// toggle action checks or unchecks it. Call it before the list is first shown.
void announceItemsAsCheckBoxes(QListWidget* List);

} // namespace tsln::ui
