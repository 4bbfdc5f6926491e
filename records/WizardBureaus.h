#pragma once

#include <QString>

class QListWidget;
class QObject;

// What the wizards that write to bureaus share.

// Adds one of the user's bureaus from a wizard that shows only the address tab AddressTab
// ("shReport", "shPositive"): a copy of a system bureau is saved at once with its own three
// addresses; a bureau typed in is entered in the dialog, its one address standing for all three.
// Answers the new USERBUREAUID, 0 when nothing was added.
int AddBureauFromWizard(const QString& AddressTab);

// A left click on an item's text, 15 pixels or more from the list's left edge, toggles its check,
// as a click on its box does. The filter lives as long as the list.
void ToggleChecksOnClick(QListWidget* List);
