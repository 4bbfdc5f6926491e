/*
 * Holds three process-wide slots, each a function-local static made on first use: the chosen
 * printer, an optional printer chooser and an optional page sink. ChosenPrinter builds the printer
 * lazily; an installed chooser or sink replaces the print dialog or PagePrinter.
 */
#include "letters/LetterPrinter.h"

#include "platform/sys/OwnerOnly.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace tsln::letters
{

namespace
{

std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

PrinterChooser& chooserSlot()
{
    static PrinterChooser chooser;
    return chooser;
}

PageSink& sinkSlot()
{
    static PageSink sink;
    return sink;
}

} // namespace

QPrinter& ChosenPrinter()
{
    auto& printer = printerSlot();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // A real printer brings its own default paper; a file gets the letters' paper.
        if (printer->outputFormat() == QPrinter::PdfFormat || printer->printerName().isEmpty())
            printer->setPageSize(QPageSize(QPageSize::Letter));
    }
    return *printer;
}

void ResetChosenPrinter()
{
    printerSlot().reset();
}

void SetPrinterChooser(PrinterChooser chooser)
{
    chooserSlot() = std::move(chooser);
}

// An installed chooser decides alone; the dialog is used only when none is set.
bool ChoosePrinter(QPrinter& printer, QWidget* parent)
{
    if (chooserSlot())
        return chooserSlot()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void SetPageSink(PageSink sink)
{
    sinkSlot() = std::move(sink);
}

rtf::PagePrinter::Result PrintPages(const Letters& letters, QPrinter& printer, const QString& jobTitle,
    const rtf::PagePrinter::Hooks& hooks, QString& error)
{
    // An installed sink takes over the whole job, the private-file step below included.
    if (sinkSlot())
        return sinkSlot()(letters, printer, jobTitle, hooks, error);
    // The file is made private before a byte of a letter reaches it.
    const QString file = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    // Only PDF output has a file name here; when it cannot be made private, nothing is printed and
    // Failed comes back with a message.
    if (!file.isEmpty() && !sys::ensurePrivateFile(file)) {
        error = QStringLiteral("The file \"%1\" could not be written.").arg(file);
        return rtf::PagePrinter::Result::Failed;
    }
    rtf::PagePrinter pagePrinter;
    const auto result = pagePrinter.print(letters, &printer, jobTitle, hooks);
    // error is overwritten with PagePrinter's message on every print, whatever the result.
    error = pagePrinter.errorString();
    return result;
}

} // namespace tsln::letters
