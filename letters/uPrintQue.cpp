/*
 * Lists TPrintQueItem objects one row each, with Items kept in row order so that a row's index is
 * its item's index, which ItemOfRow relies on. Preview, Print and Print All act through the items
 * and then turn a row's printed column to Yes once its item has a PrintHistId; Print All takes
 * only the rows not showing Yes. The window owns the list, and owns the items themselves only when
 * OwnsItems is set; otherwise clearing detaches each item from its deleted row. FormResize keeps
 * the buttons in a centred row at the bottom and splits the spare width between the recipient and
 * letter columns.
 */
#include "letters/uPrintQue.h"

#include "core/data/uData.h"
#include "platform/ui/IdCombo.h"
#include "letters/uPrintQueItem.h"
#include "ui_PrintQue.h"

#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTreeWidget>

namespace
{

// Column indices in the order of the texts AddItem gives each row.
constexpr int kRecipientColumn = 0;
constexpr int kLetterColumn = 1;
constexpr int kPrintedColumn = 2;
// The printed column's text doubles as the printed state, since btnPrintAllClick compares it with
// kYes.
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

} // namespace

TfrmPrintQue::TfrmPrintQue(QObject* AOwner)
    : TfrmBase(AOwner)
    , ui(std::make_unique<Ui::frmPrintQue>())
{
    ui->setupUi(this);
    PrintQue = ui->PrintQue;
    pnlButtons = ui->pnlButtons;
    btnPreview = ui->btnPreview;
    btnPrint = ui->btnPrint;
    btnPrintAll = ui->btnPrintAll;
    btnClose = ui->btnClose;

    // The panel must be sized before its width is read below.
    pnlButtons->adjustSize(); // sized to its buttons
    // On its own the queue is at least as wide as its button row with Close.
    const int margin = PrintQue->x();
    setMinimumWidth(margin + pnlButtons->width() + margin + btnClose->width() + margin);
    // Starting widths; FormResize recomputes the first two.
    PrintQue->setColumnWidth(kRecipientColumn, 136);
    PrintQue->setColumnWidth(kLetterColumn, 104);
    PrintQue->setColumnWidth(kPrintedColumn, 49);
    PrintQue->headerItem()->setTextAlignment(kPrintedColumn, Qt::AlignCenter);
    // Without stretching, the split FormResize computes stays as set.
    PrintQue->header()->setStretchLastSection(false);
    PrintQue->viewport()->setCursor(Qt::PointingHandCursor);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnPrintAll, &QPushButton::clicked, this, [this] { btnPrintAllClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(PrintQue, &QTreeWidget::itemDoubleClicked, this, [this] { btnPreviewClick(); });
}

TfrmPrintQue::~TfrmPrintQue()
{
    // Frees the items when owned; otherwise it clears their ListItem pointers, which would dangle
    // once the tree's rows are deleted.
    ClearItems();
}

bool TfrmPrintQue::ExecuteWindow()
{
    exec();
    return true;
}

void TfrmPrintQue::Load(const QList<TPrintQueItem*>& List)
{
    if (Items)
        ClearItems();
    Items = std::make_unique<QList<TPrintQueItem*>>();
    for (TPrintQueItem* item : List)
        AddItem(item);
    // Selecting the first row lets Preview and Print act without a click.
    if (PrintQue->topLevelItemCount() > 0)
        PrintQue->setCurrentItem(PrintQue->topLevelItem(0));
    FormResize();
}

void TfrmPrintQue::AddItem(TPrintQueItem* Item)
{
    if (!Items)
        Items = std::make_unique<QList<TPrintQueItem*>>();
    Items->append(Item);
    // The row is owned by the tree; ListItem lets markPrinted find the row again.
    auto* row = new QTreeWidgetItem(PrintQue, { Item->RcpName, Item->Title, kNo });
    row->setTextAlignment(kPrintedColumn, Qt::AlignCenter);
    Item->ListItem = row;
}

void TfrmPrintQue::ClearItems()
{
    // The rows are deleted before the items are freed or detached.
    PrintQue->clear();
    if (!Items)
        return;
    if (OwnsItems)
        qDeleteAll(*Items);
    else
        for (TPrintQueItem* item : *Items)
            item->ListItem = nullptr; // the row is gone
    Items.reset();
}

void TfrmPrintQue::PlaceOnPage(QWidget* Page)
{
    // Qt::Widget drops the window flags, so the queue becomes a borderless child of the page.
    setParent(Page, Qt::Widget);
    move(0, 0);
    btnClose->hide();
    // Clearing the minimum width lets the queue shrink to a narrower page.
    setMinimumWidth(0); // the page decides
    resize(Page->size());
    show();
}

TPrintQueItem* TfrmPrintQue::ItemOfRow(const QTreeWidgetItem* Row) const
{
    // indexOfTopLevelItem only looks the row up; a row not in the tree, or none, gives -1 and so
    // nullptr.
    const int index = Row ? PrintQue->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(Row)) : -1;
    return Items && index >= 0 && index < Items->size() ? Items->at(index) : nullptr;
}

void TfrmPrintQue::markPrinted(TPrintQueItem* Item)
{
    // A row turns Yes only when the item was recorded or reprinted from the history; an item
    // printed without history stays No, and an item detached by ClearItems changes no row.
    if (Item->PrintHistId != 0 && Item->ListItem)
        Item->ListItem->setText(kPrintedColumn, kYes);
}

void TfrmPrintQue::btnPreviewClick()
{
    TPrintQueItem* item = ItemOfRow(PrintQue->currentItem());
    if (!item)
        return;
    // The preview has its own Print action, so the row may need marking after it closes.
    item->Preview();
    markPrinted(item);
}

void TfrmPrintQue::btnPrintClick()
{
    TPrintQueItem* item = ItemOfRow(PrintQue->currentItem());
    if (!item)
        return;
    // Print's answer is not used; the row follows PrintHistId alone.
    item->Print(true);
    markPrinted(item);
}

void TfrmPrintQue::btnPrintAllClick()
{
    // One job for the letters not printed yet, so a file printer keeps them all; the printer is
    // asked for once.
    std::vector<TPrintQueItem*> waiting;
    for (int i = 0; i < PrintQue->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = PrintQue->topLevelItem(i);
        TPrintQueItem* item = ItemOfRow(row);
        if (item && row->text(kPrintedColumn) != kYes)
            waiting.push_back(item);
    }
    // The answer is not used: after a cancel or failure, only items that were recorded have a
    // PrintHistId, so only those turn Yes.
    TPrintQueItem::PrintAll(waiting, true);
    for (TPrintQueItem* item : waiting)
        markPrinted(item);
}

void TfrmPrintQue::btnCloseClick()
{
    close();
}

void TfrmPrintQue::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    FormResize();
}

void TfrmPrintQue::FormResize()
{
    const int margin = PrintQue->x();
    // The buttons keep to the bottom in one centred row, Close last (when shown).
    const int bottom = height() - margin;
    pnlButtons->move(pnlButtons->x(), bottom - pnlButtons->height());
    if (btnClose->isHidden()) {
        // With Close hidden, as on a wizard page, the panel alone is centred.
        tsln::ui::centerHorizontally(pnlButtons);
    } else {
        const int row = pnlButtons->width() + margin + btnClose->width();
        // E.g. a width of 500 with a 250-pixel panel, an 8-pixel margin and a 75-pixel Close gives
        // row 333 and left (500 - 333) / 2 = 83; Close goes at 341, centred on the panel's height.
        // The row starts at 0 when the window is narrower.
        const int left = std::max(0, (width() - row) / 2);
        pnlButtons->move(left, pnlButtons->y());
        btnClose->move(left + pnlButtons->width() + margin,
            pnlButtons->y() + (pnlButtons->height() - btnClose->height()) / 2);
    }
    PrintQue->setGeometry(
        margin, PrintQue->y(), width() - 2 * margin, std::max(0, pnlButtons->y() - margin - PrintQue->y()));
    if (PrintQue->columnCount() > 0) {
        const int width = PrintQue->width();
        const int printed = PrintQue->columnWidth(kPrintedColumn);
        // Three pixels are held back and the rest is split; e.g. a width of 401 with a 49-pixel
        // printed column gives recipient (401 - 3 - 49) / 2 = 174 and letter 401 - 3 - 223 = 175,
        // the odd pixel going to the letter.
        const int recipient = (width - 3 - printed) / 2;
        PrintQue->setColumnWidth(kRecipientColumn, recipient);
        PrintQue->setColumnWidth(kLetterColumn, width - 3 - (printed + recipient));
    }
}
