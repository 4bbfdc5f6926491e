#pragma once

#include <QString>

class QMenu;
class QMenuBar;

namespace tsln::ui
{

// The access key a text marks with "&" (a letter or digit, upper-cased); a null character when
// it marks none ("&&" is a literal ampersand).
QChar mnemonicOf(const QString& text);

// Gives every title of the bar and every entry of its menus and submenus an access key where it
// has none: the first letter of a word not yet taken in its menu, else any such letter, so each
// access key is unique within its menu. Texts that mark their own key keep it.
void assignMnemonics(QMenuBar* bar);
void assignMnemonics(QMenu* menu);

} // namespace tsln::ui
