#pragma once

#include <QString>

class QGroupBox;
class QListWidget;

// What the wizards share beside the wizard base: radio groups, bureau check lists and adding a
// bureau on the way.

// The index of the chosen button of a radio group (in creation order); -1 when none is chosen.
int RadioIndex(const QGroupBox* Group);
// Puts the focus on the chosen button of a radio group. With none chosen yet the first is chosen,
// so that Next goes on from the button the focus stands on.
void FocusRadioGroup(QGroupBox* Group);

// A left click on an item's text (15 pixels or more from the list's left edge) toggles its check
// mark, as a click on its box does, and a screen reader hears the items as check boxes. The filter
// lives as long as the list.
void CheckOnTextClick(QListWidget* List);

// Adds one of the user's bureaus through the bureau dialog, showing only the address tab named by
// TabName ("shReport", "shPositive"; empty: all of them). A picked system bureau is saved at once,
// with its own three addresses; a bureau typed in is shown for the user to fill in, and with a tab
// named its one address stands for all three. Answers the new USERBUREAUID, 0 when nothing was
// added.
int AddUserBureau(const QString& TabName);

// Selects (highlights, does not check) the item of the id.
void SelectCheckListItem(QListWidget* List, int Id);
