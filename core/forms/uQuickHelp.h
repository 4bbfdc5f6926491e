#pragma once

#include <QString>

class QWidget;

// Tooltip hints by help-context number, read from "ToolTips.xml" whenever a form is created.
// Returns false when the file is missing or unreadable: the form is then built without hints,
// and the user is told once per run.
bool OpenHints(const QString& FileName);
// The hint of a context number; Hint when no entry has it. Raises when no file is open.
void GetHint(int ContextId, const QString& Hint, QString& NewHint);
// Gives the form's widgets and actions with a help context their hints, then controls with an
// action their action's hint.
void ApplyHints(QWidget* Form);
// True when a component of the form has a help context, i.e. the form has places for hints.
bool HasHintPlaces(QWidget* Form);
void CloseHints();
