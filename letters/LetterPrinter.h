#pragma once

// Where printed letters go. The program asks for a printer once and keeps the choice for the
// rest of the run; tests replace the question and the printing so a letter runs headless into a
// PDF file (or nowhere).

#include "platform/rtf/PagePrinter.h"

#include <QString>

#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace tsln::letters
{

// The printer every letter of this run goes to: the system's default printer, or a PDF file
// where none is set up, on US Letter paper unless the printer has a paper of its own.
QPrinter& ChosenPrinter();
// Forgets the choice (tests).
void ResetChosenPrinter();

// Asks for the printer; false when the user cancelled. By default the print dialog.
using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;
void SetPrinterChooser(PrinterChooser chooser); // empty: the print dialog again
bool ChoosePrinter(QPrinter& printer, QWidget* parent);

// Sends the letters' laid-out pages to the printer as one job, each letter from a new page. By
// default PagePrinter; a PDF file is made readable by its owner alone (letters hold the SSN).
using Letters = std::vector<const rtf::PageLayout*>;
using PageSink = std::function<rtf::PagePrinter::Result(const Letters& letters, QPrinter& printer,
    const QString& jobTitle, const rtf::PagePrinter::Hooks& hooks, QString& error)>;
void SetPageSink(PageSink sink); // empty: PagePrinter again
rtf::PagePrinter::Result PrintPages(const Letters& letters, QPrinter& printer, const QString& jobTitle,
    const rtf::PagePrinter::Hooks& hooks, QString& error);

} // namespace tsln::letters
