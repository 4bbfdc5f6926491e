#pragma once

class QWidget;

namespace tsln::ui
{

// Gives every input under root that the keyboard reaches and that has no name of its own a name
// a screen reader can say: the text of the label whose buddy it is; else, when it is the only
// input of a tab page, the page's title; else, when it is the only list or text view under root,
// root's title (the form's caption). Names set already are kept.
void nameUnnamedInputs(QWidget* root);

} // namespace tsln::ui
