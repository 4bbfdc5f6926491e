#pragma once

// The print preview: a merged letter as pages, zoomed and paged, printed on the chosen printer
// and recorded in the print history (one USERPRINTHIST row with the letter, one USERPRINTHISTITEM
// row per owner). Reached through TPrintQueItem::ShowPreview and TPrintQueItem::PrintMerged.

#include "core/forms/uBase.h"
#include "letters/uPrintQueItem.h"
#include "platform/rtf/PageLayout.h"
#include "platform/rtf/PagePrinter.h"

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTextEdit;
class QToolButton;

namespace Ui
{
class frmPrintPreview;
}
namespace tsln::rtf
{
class PrintPreviewWidget;
}

class TfrmPrintPreview : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmPrintPreview(QObject* AOwner = nullptr);
    ~TfrmPrintPreview() override;

    void FormCreate() override;
    bool ExecuteWindow() override;

    // Lays the rich text out as pages on the chosen printer's paper.
    void BuildPages();
    // Asks for the printer (when ShowPrintDialog), prints unless in demonstration mode, and
    // records the item. Raises when printing or recording fails; Cancelled tells a cancel.
    void actPrintExecute();
    // Asks for the printer (when ShowDialog) and prints the forms' letters as one job, each from
    // a new page (in demonstration mode nothing reaches the printer). Each item is recorded only
    // once all the pages were written; false for a cancel, when nothing is recorded. Raises when
    // printing fails (nothing is recorded) or a record fails (the others are recorded).
    static bool PrintLetters(const std::vector<TfrmPrintPreview*>& Forms, bool ShowDialog, QWidget* Parent);
    void actCloseExecute();

    // The page number follows the preview once this is connected.
    void ConnectPageChange();
    void PrintPreviewChange();
    void ZoomComboBoxChange();
    void PrintPreviewZoomChange();

    bool Cancelled = false;
    bool ShowPrintDialog = true;
    TPrintQueItem* Item = nullptr; // not owned
    QString PrintJobTitle;

    QWidget* pnl1 = nullptr;
    QLabel* lbl1 = nullptr;
    QComboBox* ZoomComboBox = nullptr;
    QToolButton* btnFirst = nullptr;
    QToolButton* btnPreviousPage = nullptr;
    QLineEdit* edtCurrentPage = nullptr;
    QToolButton* btnNextPage = nullptr;
    QToolButton* btnLastPage = nullptr;
    QToolButton* btn1 = nullptr;
    QToolButton* btn2 = nullptr;
    QAction* actPrint = nullptr;
    QAction* actClose = nullptr;
    tsln::rtf::PrintPreviewWidget* PrintPreview = nullptr;
    QTextEdit* RichEdit = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    const tsln::rtf::PageLayout& Pages() const { return m_pages; }

private:
    // Lays the pages out again when the printer's paper is not the one they were laid out on.
    void followPrinterPaper();
    // The status bar and the hourglass follow the printing.
    tsln::rtf::PagePrinter::Hooks printingHooks();
    void recordPrinted();

    std::unique_ptr<Ui::frmPrintPreview> ui;
    tsln::rtf::PageLayout m_pages;
    bool m_pageChangeConnected = false;
};
