#pragma once

#include <QList>

class QObject;
class QWidget;

namespace tsln::ui
{

// Forms keep a Tag and a help-context number on their widgets and actions as the dynamic
// properties "Tag" and "HelpContext" (settable in .ui files); both read 0 when unset.
int tagOf(const QObject* component);
void setTag(QObject* component, int tag);
int helpContextOf(const QObject* component);
void setHelpContext(QObject* component, int helpContext);

// The form's components: its named widgets and actions, depth-first in creation order. The parts
// that Qt makes inside its own controls (a combo's list, a tab bar's buttons, anything named
// "qt_...") are not components, and other windows parented to the form (dialogs) have their own;
// pop-up menus belong to the form.
QList<QObject*> componentsInCreationOrder(QWidget* form);

} // namespace tsln::ui
