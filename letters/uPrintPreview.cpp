/*
 * Lays a merged letter's rich text out as pages on the chosen printer's paper, lets the user page
 * and zoom through them, and prints and records them. m_pages is the one layout that both the
 * preview widget and the printer use. The zoom combo and the preview stay in step through
 * kZoomItems: a user's choice sets the preview's zoom, and a zoom change selects the matching item
 * with the combo's signals blocked. PrintLetters is the printing path for one form and for a batch
 * alike: it asks for the printer, lays out again any pages whose paper changed, prints every form
 * as one job, and only then records each item.
 */
#include "letters/uPrintPreview.h"

#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/data/ErrorReporting.h"
#include "letters/LetterPrinter.h"
#include "letters/PrintHistory.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/rtf/PrintPreviewWidget.h"
#include "ui_PrintPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>

#include <exception>
#include <stdexcept>

namespace
{

using ZoomMode = tsln::rtf::PrintPreviewWidget::ZoomMode;

// The zoom combo's items, in order.
struct ZoomItem {
    ZoomMode mode;
    int percent;
};
// The combo's item index is the index into this table, so the two must change together; percent is
// read only for ZoomMode::Percent entries.
constexpr ZoomItem kZoomItems[] = {
    { ZoomMode::Percent, 50 },
    { ZoomMode::Percent, 100 },
    { ZoomMode::Percent, 150 },
    { ZoomMode::Percent, 200 },
    { ZoomMode::PageWidth, 0 },
    { ZoomMode::PageHeight, 0 },
    { ZoomMode::WholePage, 0 },
};

// True when the pages were laid out for the printer's current paper: an equivalent page size, the
// same orientation and the same resolution. Any difference makes followPrinterPaper lay the pages
// out again.
bool samePaper(const tsln::rtf::PageLayout& pages, const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    return pages.pageSize().isEquivalentTo(layout.pageSize()) && pages.orientation() == layout.orientation()
        && pages.resolution() == printer.resolution();
}

} // namespace

TfrmPrintPreview::TfrmPrintPreview(QObject* AOwner)
    : TfrmBase(AOwner)
    , ui(std::make_unique<Ui::frmPrintPreview>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint);
    // The generated form's widgets are copied into public members so that code outside the window,
    // such as previewFor filling RichEdit, reaches them directly.
    pnl1 = ui->pnl1;
    lbl1 = ui->lbl1;
    ZoomComboBox = ui->ZoomComboBox;
    btnFirst = ui->btnFirst;
    btnPreviousPage = ui->btnPreviousPage;
    edtCurrentPage = ui->edtCurrentPage;
    btnNextPage = ui->btnNextPage;
    btnLastPage = ui->btnLastPage;
    btn1 = ui->btn1;
    btn2 = ui->btn2;
    actPrint = ui->actPrint;
    actClose = ui->actClose;
    PrintPreview = ui->PrintPreview;
    RichEdit = ui->RichEdit;
    StatusBar1 = ui->StatusBar1;

    btn1->setDefaultAction(actPrint);
    btn2->setDefaultAction(actClose);
    PrintPreview->setPaperBorderColor(QColor(0, 0, 128));
    PrintPreview->setShadowWidth(4);

    // Catching here keeps an exception from leaving the slot into Qt's event loop; the error is
    // shown with the action's name.
    connect(actPrint, &QAction::triggered, this, [this] {
        // The window's Print always asks for the printer.
        ShowPrintDialog = true;
        try {
            actPrintExecute();
        } catch (...) {
            ShowError(this, QStringLiteral("actPrint"));
        }
    });
    connect(actClose, &QAction::triggered, this, [this] { actCloseExecute(); });
    connect(btnFirst, &QToolButton::clicked, PrintPreview, &tsln::rtf::PrintPreviewWidget::firstPage);
    connect(
        btnPreviousPage, &QToolButton::clicked, PrintPreview, &tsln::rtf::PrintPreviewWidget::previousPage);
    connect(btnNextPage, &QToolButton::clicked, PrintPreview, &tsln::rtf::PrintPreviewWidget::nextPage);
    connect(btnLastPage, &QToolButton::clicked, PrintPreview, &tsln::rtf::PrintPreviewWidget::lastPage);
    // activated fires only on the user's choice, not on setCurrentIndex, so PrintPreviewZoomChange
    // updating the combo does not set the zoom again.
    connect(ZoomComboBox, &QComboBox::activated, this, [this] { ZoomComboBoxChange(); });
    connect(PrintPreview, &tsln::rtf::PrintPreviewWidget::zoomChanged, this,
        [this] { PrintPreviewZoomChange(); });
}

TfrmPrintPreview::~TfrmPrintPreview() = default;

void TfrmPrintPreview::FormCreate()
{
    TfrmBase::FormCreate();
    PrintPreview->setZoomMode(ZoomMode::WholePage);
    // Index 6 is the WholePage entry of kZoomItems, matching the mode set just above.
    ZoomComboBox->setCurrentIndex(6);
    ShowPrintDialog = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The window is 90% of the primary screen's height, e.g. 1080 gives 972 pixels; with no screen
    // it falls back to 600.
    const int height = screen ? int(screen->geometry().height() * 0.9) : 600;
    resize(700, height);
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

bool TfrmPrintPreview::ExecuteWindow()
{
    // exec blocks until the window closes; the answer carries no outcome, while Cancelled tells
    // whether a print was cancelled.
    exec();
    return true;
}

void TfrmPrintPreview::BuildPages()
{
    StatusBar1->showMessage(QStringLiteral("Creating pages..."));
    // The paper follows the chosen printer.
    m_pages.setPaper(tsln::letters::ChosenPrinter());
    m_pages.layout(*RichEdit->document());
    PrintPreview->setPages(m_pages);
    StatusBar1->clearMessage();
}

void TfrmPrintPreview::followPrinterPaper()
{
    if (!samePaper(m_pages, tsln::letters::ChosenPrinter()))
        BuildPages();
}

void TfrmPrintPreview::ConnectPageChange()
{
    // The connection is made only on the first call, however often this runs, so one page change
    // updates the page box once; the call below fills the box for the current page at once.
    if (!m_pageChangeConnected) {
        connect(PrintPreview, &tsln::rtf::PrintPreviewWidget::currentPageChanged, this,
            [this] { PrintPreviewChange(); });
        m_pageChangeConnected = true;
    }
    PrintPreviewChange();
}

void TfrmPrintPreview::PrintPreviewChange()
{
    edtCurrentPage->setText(QString::number(PrintPreview->currentPage()));
}

void TfrmPrintPreview::ZoomComboBoxChange()
{
    const int index = ZoomComboBox->currentIndex();
    // An index of -1, left when no combo item matched the zoom, changes nothing.
    if (index < 0 || index >= int(std::size(kZoomItems)))
        return;
    const ZoomItem& item = kZoomItems[index];
    if (item.mode == ZoomMode::Percent)
        PrintPreview->setZoom(item.percent);
    else
        PrintPreview->setZoomMode(item.mode);
}

void TfrmPrintPreview::PrintPreviewZoomChange()
{
    int index = -1;
    // A Percent entry matches only its exact zoom, other modes match by mode alone; e.g. a zoom of
    // 120 matches nothing and the combo is left at -1, showing no item.
    for (int i = 0; i < int(std::size(kZoomItems)); ++i) {
        const ZoomItem& item = kZoomItems[i];
        if (item.mode == PrintPreview->zoomMode()
            && (item.mode != ZoomMode::Percent || item.percent == PrintPreview->zoom()))
            index = i;
    }
    // Blocks currentIndexChanged for the change below, so a slot on it cannot set the zoom back.
    const QSignalBlocker blocker(ZoomComboBox);
    ZoomComboBox->setCurrentIndex(index);
}

void TfrmPrintPreview::actPrintExecute()
{
    // Cancelled becomes true only when PrintLetters answers false; when it raises, Cancelled keeps
    // its earlier value.
    Cancelled = !PrintLetters({ this }, ShowPrintDialog, this);
}

bool TfrmPrintPreview::PrintLetters(const std::vector<TfrmPrintPreview*>& Forms, bool ShowDialog, QWidget* Parent)
{
    // An empty batch prints nothing and counts as done.
    if (Forms.empty())
        return true;
    QPrinter& printer = tsln::letters::ChosenPrinter();
    // A cancelled dialog returns before anything is printed or recorded.
    if (ShowDialog && !tsln::letters::ChoosePrinter(printer, Parent))
        return false;
    // In the demonstration mode nothing reaches the printer; the letters are recorded all the same.
    if (!DemonstrationMode) {
        tsln::letters::Letters letters;
        for (TfrmPrintPreview* form : Forms) {
            // The dialog may have chosen other paper, so each form's pages are laid out again as
            // needed before printing.
            form->followPrinterPaper();
            letters.push_back(&form->m_pages);
        }
        QString error;
        // All letters go out as one job; the job title and the status-bar hooks come from the
        // first form alone.
        const auto result = tsln::letters::PrintPages(
            letters, printer, Forms.front()->PrintJobTitle, Forms.front()->printingHooks(), error);
        if (result == tsln::rtf::PagePrinter::Result::Cancelled)
            return false;
        // A failed job raises before the recording loop, so no item is recorded.
        if (result == tsln::rtf::PagePrinter::Result::Failed)
            throw std::runtime_error(error.toStdString());
    }
    // Every letter is on paper now: each is recorded, even when another's record fails.
    std::exception_ptr failure;
    // Each form is tried; only the first failure is kept and rethrown after the loop, and later
    // failures are dropped.
    for (TfrmPrintPreview* form : Forms) {
        try {
            form->recordPrinted();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

tsln::rtf::PagePrinter::Hooks TfrmPrintPreview::printingHooks()
{
    tsln::rtf::PagePrinter::Hooks hooks;
    hooks.begin = [this] {
        StatusBar1->showMessage(QStringLiteral("Printing..."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    // The percentage rounds down by integer division, e.g. page 3 of 4 gives 100 * 3 / 4 = 75.
    hooks.progress = [this](int page, int count) {
        StatusBar1->showMessage(QStringLiteral("Printing page %1 of %2 (%%3 done)...")
                                    .arg(page)
                                    .arg(count)
                                    .arg(100 * page / count));
        // repaint paints the status bar at once instead of waiting for the event loop.
        StatusBar1->repaint();
    };
    hooks.end = [this] {
        // Undoes the override cursor set in begin, keeping Qt's override cursor stack balanced.
        QApplication::restoreOverrideCursor();
        StatusBar1->clearMessage();
    };
    return hooks;
}

void TfrmPrintPreview::recordPrinted()
{
    // A form without an item, such as a plain preview, records nothing.
    if (!Item)
        return;
    if (!Item->WritesHistory()) {
        // A reprint counts as printed when it came from the history; a plain document never does.
        Item->PrintHistId = Item->SourceHistId;
        return;
    }
    const tsln::letters::PrintedLetter letter
        = tsln::letters::PrintedLetterOf(*Item, CurrentUserId, QDateTime::currentDateTime());
    // The letter, its owner rows and what its printing changes are stored together; the item
    // counts as printed only then.
    tsln::db::Connection& connection = Data->DatabaseConnection();
    // commit is reached only when the history rows and RecordAlongWith both succeed; a raise from
    // either skips it.
    tsln::db::Transaction transaction(connection);
    const int histId = tsln::letters::WritePrintHistory(connection, letter);
    if (Item->RecordAlongWith)
        Item->RecordAlongWith(histId);
    transaction.commit();
    // Set only after the commit, so a failed record leaves the item counted as not printed.
    Item->PrintHistId = histId;
    // Owners' Printed runs after the commit, outside the transaction; a failure is swallowed so
    // the remaining owners still run.
    for (int i = 0; i < Item->OwnerCount(); ++i) {
        try {
            Item->GetOwners(i)->Printed();
        } catch (...) {
            // An owner's own follow-up does not undo the printed letter; the next owner still runs.
        }
    }
}

void TfrmPrintPreview::actCloseExecute()
{
    close();
}
