/*
 * Lists the system bureaus by name for picking; SelectBureau creates, prepares and runs it, then
 * reads either the grid's current key or, after "New", the id 0.
 */
#include "records/uSelBureau.h"

#include "core/forms/BrowseSupport.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormComponents.h"
#include "records/RecordFormHelpers.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolBar>

#include <memory>

TfrmSelBureau::TfrmSelBureau(QObject* AOwner)
    : TfrmBaseBrowseSelect(AOwner)
{
    SetCaption(QStringLiteral("Select Credit Bureau"));
    BaseTable = QStringLiteral("BUREAU");
    Query->SetSQL({ QStringLiteral("SELECT BUREAUID, NAME FROM BUREAU"), QStringLiteral("ORDER BY NAME") });
    DBGrid->setColumns({ FieldColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 40) });
    Navigator->setVisible(false);
    resize(360, 260);

    btnNew = Buttons->addButton(QStringLiteral("New"), QDialogButtonBox::ActionRole);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    // Records the choice and closes as accepted, so ExecuteWindow reports a pick just as OK does.
    connect(btnNew, &QPushButton::clicked, this, [this] {
        NewClicked = true;
        accept();
    });

    const std::pair<QObject*, int> contexts[]
        = { { DBGrid, 801 }, { btnOK, 802 }, { btnCancel, 803 }, { btnNew, 804 } };
    for (const auto& [component, context] : contexts)
        tsln::ui::setHelpContext(component, context);
    DBGrid->setFocus();
}

void TfrmSelBureau::FormCreate()
{
    TfrmBaseBrowseSelect::FormCreate();
    // Starts cleared; only the New button sets it.
    NewClicked = false;
}

bool SelectBureau(int& BureauId)
{
    std::unique_ptr<TfrmSelBureau> form(CreateForm<TfrmSelBureau>());
    form->PrepareWindow();
    const bool picked = form->ExecuteWindow();
    // Set even after Cancel; NewRecord reads it only when true is returned.
    BureauId = form->NewClicked ? 0 : int(CurrentKey(*form->Query));
    return picked;
}
