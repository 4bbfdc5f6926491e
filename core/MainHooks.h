#pragma once

#include <QString>

// Windows the main window opens that live in units of their own. Each is reached through one
// function here so that the unit that brings the window replaces only the body.

// The pop-up pager on a page of the program folder; a height or width of 0 keeps its own size
// (core/uWebPager).
void ShowWebPager(const QString& Address, int Height, int Width);
// The support question dialog (core/uSubmitSupportMsg).
void ShowSupportQuestion();
// The About box (core/uAbout).
void ShowAbout();
