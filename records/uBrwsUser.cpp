#include "records/uBrwsUser.h"

#include "core/uBrowseSupport.h"
#include "core/uConsts.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordBinding.h"
#include "records/uEdtUser.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>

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
    for (QAction* hidden : { DataSetPrior1, DataSetNext1, DataSetLast1, DataSetRefresh })
        Navigator->removeAction(hidden);

    // A double-click opens the user; only OK picks.
    disconnect(DBGrid, &tsln::ui::DBGrid::dblClick, this, nullptr);
    connect(DBGrid, &tsln::ui::DBGrid::dblClick, DataSetEdit, &QAction::trigger);
    // The actions keep the state they have once the list is open; delete refuses the current user.
    disconnect(QuerySource, nullptr, this, nullptr);
    disconnect(DataSetDelete, &QAction::triggered, this, nullptr);
    connect(DataSetDelete, &QAction::triggered, this,
        [this] { tsln::ui::guarded([this] { DataSetDeleteExecute(); }); });
    for (QAction* action : { DataSetAdd, DataSetEdit, DataSetDelete })
        action->setEnabled(true);

    const std::pair<QObject*, int> contexts[]
        = { { DBGrid, 2101 }, { DataSetFirst1, 2102 }, { DataSetPrior1, 2103 }, { DataSetNext1, 2104 },
              { DataSetLast1, 2105 }, { DataSetAdd, 2106 }, { DataSetEdit, 2107 }, { DataSetDelete, 2108 },
              { DataSetRefresh, 2109 }, { btnOK, 2110 }, { btnCancel, 2111 } };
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

void TfrmBrwsUser::DataSetDeleteExecute()
{
    if (CurrentUserId > 0 && CurrentFieldKey(*Query, KeyField) == CurrentUserId) {
        tsln::ui::showWarning(kCurrentUserDelete, this);
        return;
    }
    TfrmBaseBrowseSelect::DataSetDeleteExecute();
}
