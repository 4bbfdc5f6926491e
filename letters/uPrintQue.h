#pragma once

// The print queue: a batch of letters, one row each with its recipient and whether it has been
// printed; Preview, Print and Print All. Shown modally, or placed without a border on a wizard's
// last page.
//
//   auto* queue = CreateForm<TfrmPrintQue>();
//   queue->Load(items);          // the caller keeps its list; the queue lists the same items
//   queue->ExecuteWindow();
//   delete queue;                // frees the items too when OwnsItems is set

#include "core/forms/uBase.h"

#include <QList>

#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPrintQueItem;

namespace Ui
{
class frmPrintQue;
}

class TfrmPrintQue : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmPrintQue(QObject* AOwner = nullptr);
    ~TfrmPrintQue() override;

    bool ExecuteWindow() override;

    // Lists the items in their order, replacing a list loaded before; selects the first row.
    void Load(const QList<TPrintQueItem*>& List);
    // Appends the item's row, not yet printed.
    void AddItem(TPrintQueItem* Item);
    // Removes every row; frees the items when OwnsItems is set.
    void ClearItems();
    // Shows the queue inside a wizard's page: no border, at the page's top left, without Close.
    void PlaceOnPage(QWidget* Page);

    void btnPreviewClick();
    void btnPrintClick();
    void btnPrintAllClick();
    void btnCloseClick();
    void FormResize();

    // The item of a row; nullptr for none.
    TPrintQueItem* ItemOfRow(const QTreeWidgetItem* Row) const;

    QTreeWidget* PrintQue = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnPrintAll = nullptr;
    QPushButton* btnClose = nullptr;

    std::unique_ptr<QList<TPrintQueItem*>> Items; // the items shown, in row order
    bool OwnsItems = false;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void markPrinted(TPrintQueItem* Item);

    std::unique_ptr<Ui::frmPrintQue> ui;
};
