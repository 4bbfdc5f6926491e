/*
 * Prints one or more laid-out letters on a `QPrinter`, page after page. Each page is drawn from
 * its `PageLayout`, scaled from the layout's resolution to the printer's and moved to the letter
 * box. The steps run in order: check the arguments, call the begin hook, take the first letter's
 * paper, check for cancelling, open the painter, then for each page optionally start a new page,
 * draw it and report progress. A failure stores its message through `fail` and returns `Failed`.
 */
#include "platform/rtf/PagePrinter.h"

#include "platform/rtf/PageLayout.h"

#include <QPainter>
#include <QPrinter>

namespace tsln::rtf
{

namespace
{

// Runs the end hook however printing stops.
struct EndGuard {
    // This is a reference, so the hooks must outlive the guard; inside `print` they do.
    const std::function<void()>& end;
    ~EndGuard()
    {
        if (end)
            end();
    }
};

QString printerName(const QPrinter& printer)
{
    // When printing to PDF, messages name the file rather than a printer.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName();
    return printer.printerName();
}

void usePaperOf(const PageLayout& pages, QPrinter& printer)
{
    printer.setPageOrientation(pages.orientation());
    printer.setPageSize(pages.pageSize());
}

} // namespace

PagePrinter::Result PagePrinter::fail(const QString& message)
{
    m_error = message;
    return Result::Failed;
}

PagePrinter::Result PagePrinter::print(
    const PageLayout& pages, QPrinter* printer, const QString& jobTitle, const Hooks& hooks)
{
    return print(std::vector<const PageLayout*> { &pages }, printer, jobTitle, hooks);
}

PagePrinter::Result PagePrinter::print(const std::vector<const PageLayout*>& letters, QPrinter* printer,
    const QString& jobTitle, const Hooks& hooks)
{
    m_error.clear();
    if (!printer)
        return fail(QStringLiteral("No printer was given."));
    if (printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty())
        return fail(QStringLiteral("No file was given to print into."));
    // With no letters nothing is opened and neither hook runs.
    if (letters.empty())
        return Result::Printed;
    if (hooks.begin)
        hooks.begin();
    // The guard is made only after the begin hook ran, so every later return calls the end hook
    // once; the earlier returns call neither hook.
    EndGuard guard { hooks.end };
    printer->setDocName(jobTitle);
    printer->setFullPage(true); // the letter box is measured from the paper's edge
    usePaperOf(*letters.front(), *printer);
    // This is the only cancel check before anything is sent to the printer; the loop checks again
    // only between pages.
    if (hooks.cancelled && hooks.cancelled())
        return Result::Cancelled;
    QPainter painter;
    if (!painter.begin(printer))
        return fail(QStringLiteral("The printer \"%1\" could not be opened.").arg(printerName(*printer)));
    int count = 0;
    for (const PageLayout* pages : letters)
        count += pages->pageCount();
    int printed = 0;
    for (const PageLayout* pages : letters) {
        // For example, pages laid out at 1200 dpi and printed at 600 dpi are drawn at scale 0.5.
        const qreal scale = qreal(printer->resolution()) / pages->resolution();
        for (int i = 0; i < pages->pageCount(); ++i) {
            if (printed > 0 && hooks.cancelled && hooks.cancelled()) {
                printer->abort();
                painter.end();
                return Result::Cancelled;
            }
            if (printed > 0) {
                usePaperOf(*pages, *printer); // a letter may have paper of its own
                if (!printer->newPage()) {
                    painter.end();
                    // The page number counts across all letters and starts at 1: a failure before
                    // the third page overall reports page 3.
                    return fail(QStringLiteral("The printer \"%1\" stopped at page %2.")
                                    .arg(printerName(*printer))
                                    .arg(printed + 1));
                }
            }
            painter.save();
            painter.scale(scale, scale);
            // The translation is applied after the scale, so it is in layout pixels. Because of
            // full-page mode, it moves the origin from the paper's corner to the letter box.
            painter.translate(pages->letterBoxPixels().topLeft());
            pages->drawPage(&painter, i);
            painter.restore();
            ++printed;
            if (hooks.progress)
                hooks.progress(printed, count);
        }
    }
    if (!painter.end())
        return fail(
            QStringLiteral("The printer \"%1\" did not finish the letter.").arg(printerName(*printer)));
    // The painter may close without error while the printer still holds an error state, so that
    // state is checked too.
    if (printer->printerState() == QPrinter::Error)
        return fail(QStringLiteral("The printer \"%1\" reported an error.").arg(printerName(*printer)));
    return Result::Printed;
}

} // namespace tsln::rtf
