#include "records/uBrwsUser.h"

#include "core/forms/BrowseSupport.h"
#include "core/forms/GridList.h"
#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordFormHelpers.h"
#include "records/uEdtUser.h"

#include <QAction>
#include <QPushButton>

namespace
{
const QString kCurrentUserDelete = QStringLiteral(
    "You cannot delete the current user.\r\nSelect another user first, then delete this one.");
}

TfrmBrwsUser::TfrmBrwsUser(QObject* AOwner)
    : TfrmBaseBrowseSelect(AOwner)
{
    SetCaption(QStringLiteral("Users"));
    BaseTable = QStringLiteral("USER");
    EditFormClass = FormClass<TfrmEdtuser>();
    Query->SetSQL({ QStringLiteral("SELECT USERID,FIRSTNAME, LASTNAME"), QStringLiteral("FROM [USER]"),
        QStringLiteral("ORDER BY LASTNAME") });
    DBGrid->setColumns({ FieldColumn(QStringLiteral("FIRSTNAME"), QStringLiteral("First Name"), 14),
        FieldColumn(QStringLiteral("LASTNAME"), QStringLiteral("Last Name"), 14) });
    setFixedWidth(280);
    setMinimumHeight(260);
    resize(280, 320);
    btnOK->setText(QStringLiteral("Set User"));
    btnCancel->setText(QStringLiteral("Close"));
    // Only the buttons that fit the narrow list; the grid's menu keeps every action.
    List->setButtons({ DataSetFirst1, DataSetAdd, DataSetEdit, DataSetDelete });
    // A double-click opens the user; only OK picks.
    List->hooks.doubleClick = nullptr;
    // The actions keep the state they have once the list is open.
    List->hooks.updateActions = [] {};
    for (QAction* action : { DataSetAdd, DataSetEdit, DataSetDelete })
        action->setEnabled(true);
    // The current user is never deleted: the program would go on with a user that is gone.
    List->hooks.mayDelete = [this] {
        if (CurrentUserId > 0 && List->currentRowKey() == CurrentUserId) {
            tsln::ui::showWarning(kCurrentUserDelete, this);
            return false;
        }
        return CanDelete();
    };
    // The user's own history (such as "Bureau Added", which nothing else removes) goes with the
    // user, all or nothing.
    List->hooks.removeRow = [](qint64 key) {
        tsln::db::Transaction transaction(Data->DatabaseConnection());
        tsln::db::Query history(&Data->DatabaseConnection());
        history.SetSQL({ QStringLiteral("DELETE FROM USERHISTORY WHERE USERID = :KEY") });
        history.ParamByName(QStringLiteral("KEY"))->SetAsInteger(key);
        history.ExecSQL();
        DeleteRecordByKey(QStringLiteral("USER"), QStringLiteral("USERID"), key);
        transaction.commit();
    };

    const std::pair<QObject*, int> contexts[]
        = { { DBGrid, 101 }, { DataSetFirst1, 102 }, { DataSetPrior1, 103 }, { DataSetNext1, 104 },
              { DataSetLast1, 105 }, { DataSetAdd, 106 }, { DataSetEdit, 107 }, { DataSetDelete, 108 },
              { DataSetRefresh, 109 }, { btnOK, 110 }, { btnCancel, 111 } };
    for (const auto& [component, context] : contexts)
        tsln::ui::setHelpContext(component, context);
}

bool TfrmBrwsUser::PrepareWindow()
{
    const bool result = TfrmBaseBrowseSelect::PrepareWindow();
    if (Query->Active() && CurrentUserId > 0)
        Query->Locate(QStringLiteral("USERID"), CurrentUserId);
    return result;
}
