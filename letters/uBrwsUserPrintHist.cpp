/*
 * A browse form showing the current user's print history, newest first. Add is hidden, Delete goes
 * through DeletePrintHistory, and Open previews the stored letter. PreviewPrintedLetter reads one
 * history row into a TPrintQueItem, marks it with SourceHistId and opens the preview. A failure to
 * read the row and a failure in the preview are reported separately, under PRINTHIST.OPEN and
 * PRINTHIST.PREVIEW.
 */
#include "letters/uBrwsUserPrintHist.h"

#include "core/forms/BrowseSupport.h"
#include "core/forms/GridList.h"
#include "core/data/uData.h"
#include "core/data/ErrorReporting.h"
#include "letters/PrintHistory.h"
#include "letters/uPrintQueItem.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>

#include <stdexcept>

TfrmBrwsUserPrintHist::TfrmBrwsUserPrintHist(QObject* AOwner)
    : TfrmBaseEmbeddedClosableDBBrowse(AOwner)
{
    SetCaption(QStringLiteral("Print History"));
    BaseTable = QStringLiteral("UserPrintHist");
    Query->SetSQL({ QStringLiteral("SELECT USERPRINTHISTID, ITEMTYPE, TITLE, PRINTDATE"),
        QStringLiteral("FROM USERPRINTHIST"), QStringLiteral("WHERE USERID = :CurrentUserId"),
        QStringLiteral("ORDER BY PRINTDATE DESC, ITEMTYPE") });
    DBGrid->setColumns({ tsln::ui::dateTimeColumn(QStringLiteral("PRINTDATE"), QStringLiteral("Date")),
        tsln::ui::pixelColumn(QStringLiteral("TITLE"), QStringLiteral("Title"), 243),
        tsln::ui::pixelColumn(QStringLiteral("ITEMTYPE"), QStringLiteral("Type"), 105) });
    DataSetAdd->setVisible(false);

    // Delete removes the letter and its owner rows together, in one transaction.
    List->hooks.removeRow = [](qint64 key) {
        // Any count other than 1 raises an error. For example, a row another window has already
        // deleted gives 0.
        if (tsln::letters::DeletePrintHistory(Data->DatabaseConnection(), int(key)) != 1)
            throw std::runtime_error("The letter is no longer in the print history.");
    };

    // The grid and each button get consecutive help contexts after the form's own 2600: 2601 for
    // the grid, through 2609 for btnClose.
    const QList<QObject*> components = { static_cast<QObject*>(DBGrid), DataSetFirst1, DataSetPrior1,
        DataSetNext1, DataSetLast1, DataSetEdit, DataSetDelete, DataSetRefresh1, btnClose };
    tsln::ui::setHelpContext(this, 2600);
    int context = 2600;
    for (QObject* component : components)
        tsln::ui::setHelpContext(component, ++context);
}

bool TfrmBrwsUserPrintHist::EditCurrentRecord()
{
    const qint64 key = CurrentFieldKey(*Query, KeyField);
    // With no valid key, as on an empty list, there is nothing to open and the call answers true.
    if (key <= 0)
        return true;
    return PreviewPrintedLetter(this, key);
}

bool PreviewPrintedLetter(QWidget* Sender, qint64 UserPrintHistId)
{
    TPrintQueItem item;
    try {
        tsln::db::Query letter(&Data->DatabaseConnection());
        letter.SetSQL({ QStringLiteral("SELECT BODY, TITLE, RCPNAME, USERPRINTHISTID FROM USERPRINTHIST "
                                       "WHERE USERPRINTHISTID = :USERPRINTHISTID") });
        letter.ParamByName(QStringLiteral("USERPRINTHISTID"))->SetAsInteger(UserPrintHistId);
        letter.Open();
        if (letter.IsEmpty())
            throw std::runtime_error("The letter is no longer in the print history.");
        item.Merged = letter.FieldByName(QStringLiteral("BODY"))->AsBytes();
        item.Title = letter.FieldByName(QStringLiteral("TITLE"))->AsString();
        item.RcpName = letter.FieldByName(QStringLiteral("RCPNAME"))->AsString();
        // The item keeps the id of the history row it came from.
        item.SourceHistId = int(letter.FieldByName(QStringLiteral("USERPRINTHISTID"))->AsInteger());
    } catch (...) {
        ShowError(Sender, QStringLiteral("PRINTHIST.OPEN"));
        return false;
    }
    try {
        // The stored letter as printed: no new merge, and no new history when printed again.
        item.Preview();
    } catch (...) {
        ShowError(Sender, QStringLiteral("PRINTHIST.PREVIEW"));
    }
    // The answer is true even when the preview failed, because the row itself was read.
    return true;
}
