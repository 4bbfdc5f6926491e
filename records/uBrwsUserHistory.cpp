/*
 * Shows the history lines of one item of the current user, newest first, as a read-only list; only
 * stored letters open. ShowItemHistory creates the list as a child widget, binds ITEMTYPE and
 * ITEMID and prepares it. EmbedItemHistory does the same for the current row of another query,
 * adds the list to the page's layout and moves the page's tooltip onto the grid.
 */
#include "records/uBrwsUserHistory.h"

#include "core/forms/BrowseSupport.h"
#include "core/forms/GridList.h"
#include "core/forms/StoredLetterPreview.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QLayout>
#include <QToolBar>

TFrmBrwsUserHistory::TFrmBrwsUserHistory(QObject* AOwner)
    : TfrmBaseBrowse(AOwner)
{
    SetCaption(QStringLiteral("History"));
    BaseTable = QStringLiteral("USERHISTORY");
    Query->SetSQL({ QStringLiteral("SELECT ID, OPENTYPE, HISTDATE,TITLE FROM USERHISTORYJOINED"),
        QStringLiteral("WHERE"), QStringLiteral("USERID =:CurrentUserId"), QStringLiteral("AND"),
        QStringLiteral("ITEMTYPE = :ITEMTYPE"), QStringLiteral("AND"), QStringLiteral("ITEMID =:ITEMID"),
        QStringLiteral("ORDER BY HISTDATE DESC") });
    // Until the dialog hands over its item the list matches nothing.
    Query->ParamByName(QStringLiteral("ITEMTYPE"))->SetAsString(QString());
    Query->ParamByName(QStringLiteral("ITEMID"))->SetAsInteger(0);
    // The date column uses the date-time format; the title column is 305 pixels wide.
    DBGrid->setColumns({ tsln::ui::dateTimeColumn(QStringLiteral("HISTDATE"), QStringLiteral("Date")),
        tsln::ui::pixelColumn(QStringLiteral("TITLE"), QStringLiteral("Title"), 305) });
    DBGrid->setShowGrid(true);
    DBGrid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: #A6CAF0; }"));
    // Add and Delete are hidden and disabled. The updateActions hook below keeps them disabled
    // whenever the actions are refreshed.
    DataSetAdd->setVisible(false);
    DataSetDelete->setVisible(false);
    DataSetAdd->setEnabled(false);
    DataSetDelete->setEnabled(false);
    // The history is written by the program only: nothing here adds, deletes or edits a line.
    List->hooks.open = [this] {
        // Opening a row runs the edit action, which opens only stored letters, and reports the
        // open as handled.
        DataSetEditExecute();
        return true;
    };
    List->hooks.updateActions = [this] {
        // Edit is enabled only while the query is open and has rows.
        DataSetEdit->setEnabled(Query->Active() && !Query->IsEmpty());
        DataSetAdd->setEnabled(false);
        DataSetDelete->setEnabled(false);
    };
    // Run once now so that the actions start in the state the hook gives them.
    List->updateActions();
}

bool TFrmBrwsUserHistory::PrepareWindow()
{
    // The navigator is hidden before the base prepares the window.
    Navigator->setVisible(false);
    return TfrmBaseBrowse::PrepareWindow();
}

void TFrmBrwsUserHistory::DataSetEditExecute()
{
    if (!Query->Active() || Query->IsEmpty())
        return;
    // Only lines whose OPENTYPE is USERPRINTHIST open a preview; any other line does nothing.
    if (Query->FieldByName(QStringLiteral("OPENTYPE"))->AsString() != QLatin1String("USERPRINTHIST"))
        return;
    PreviewStoredLetter(this, Query->FieldByName(QStringLiteral("ID"))->AsInteger());
}

TFrmBrwsUserHistory* ShowItemHistory(QWidget* Parent, const QString& ItemType, qint64 ItemId)
{
    auto* form = CreateForm<TFrmBrwsUserHistory>();
    // With the Qt::Widget flag the form becomes a child inside Parent instead of a separate
    // window.
    form->setParent(Parent, Qt::Widget);
    form->Query->ParamByName(QStringLiteral("ITEMTYPE"))->SetAsString(ItemType);
    form->Query->ParamByName(QStringLiteral("ITEMID"))->SetAsInteger(ItemId);
    // The parameters are bound before PrepareWindow, so the first query already matches the item.
    form->PrepareWindow();
    return form;
}

TFrmBrwsUserHistory* EmbedItemHistory(QWidget* Page, const QString& ItemType, const tsln::db::Query& Row)
{
    // An inactive or empty row query gives key 0. A key of 0 or below binds 0, so the list shows
    // no item's lines.
    const qint64 key = Row.Active() && !Row.IsEmpty() ? Row.Fields(0)->AsInteger() : 0;
    TFrmBrwsUserHistory* history = ShowItemHistory(Page, ItemType, key > 0 ? key : 0);
    // The list joins the layout only when the page has one; otherwise it stays a plain child of
    // the page.
    if (Page->layout())
        Page->layout()->addWidget(history);
    // The page's tooltip moves to the grid and the page's own tooltip is cleared.
    history->DBGrid->setToolTip(Page->toolTip());
    Page->setToolTip(QString());
    history->show();
    return history;
}
