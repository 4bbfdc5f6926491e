#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;

// Shows a letter of the print history (its USERPRINTHIST key) in the print preview as it was
// stored: no new merge, and printing it again writes no new history. The letters part of the
// program sets it, so that the record dialogs' item history can open letters without depending on
// the letters part. Answers false when the letter could not be read (the failure is reported).
using StoredLetterPreview = std::function<bool(QWidget* Sender, qint64 UserPrintHistId)>;
void SetStoredLetterPreview(StoredLetterPreview Preview);
// Runs the preview that is set; without one nothing is shown and the answer is false.
bool PreviewStoredLetter(QWidget* Sender, qint64 UserPrintHistId);
