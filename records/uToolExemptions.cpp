/*
 * Shows the exemption text of one state at a time from a read-only query over all states.
 * PrepareWindow opens it on the current user's state, fills the state combo with its signals
 * blocked and selects the located state; afterwards each combo change locates that state's row,
 * which the name label and memo follow. ExecuteWindow only shows the strip and returns.
 */
#include "records/uToolExemptions.h"

#include "core/data/uData.h"
#include "platform/ui/IdCombo.h"
#include "core/data/ErrorReporting.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "ui_ToolExemptions.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QSignalBlocker>

using tsln::db::Query;

TfrmToolExemptions::TfrmToolExemptions(QObject* AOwner)
    : TfrmBase(AOwner)
    , ui(std::make_unique<Ui::ToolExemptions>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Widget);
    resize(569, 49);
    SetCaption(QStringLiteral("State Exemptions"));
    // Without Data the query gets no connection.
    Query = new tsln::db::Query(Data ? Data->ConnectionOrNull() : nullptr, this);
    Query->SetName(QStringLiteral("Query"));
    Query->SetSQL({ QStringLiteral("SELECT STATEID, ABRV, NAME, EXEMPTION FROM STATE"),
        QStringLiteral("ORDER BY ABRV") });
    QuerySource = new tsln::db::DataSource(this);
    QuerySource->SetAutoEdit(false);
    QuerySource->SetDataSet(Query);
    ui->DBText1->setDataSource(QuerySource);
    ui->DBText1->setDataField(QStringLiteral("NAME"));
    ui->DBMemo1->setDataSource(QuerySource);
    ui->DBMemo1->setDataField(QStringLiteral("EXEMPTION"));
    ui->DBMemo1->setReadOnly(true);
    connect(ui->cmbxState, &QComboBox::currentIndexChanged, this, &TfrmToolExemptions::cmbxStateChange);
}

TfrmToolExemptions::~TfrmToolExemptions() = default;

bool TfrmToolExemptions::PrepareWindow()
{
    const bool result = TfrmBase::PrepareWindow();
    // Errors are shown, not passed on; the base result is returned either way.
    try {
        // TITLEDUSER gives the abbreviation of the state of the current address.
        auto current = NewTempQuery();
        current->SetSQL({ QStringLiteral("SELECT CURRSTATE FROM TITLEDUSER WHERE USERID = :CurrentUserId") });
        current->Open();
        // With no user row or an empty state no Locate runs, and the query stays on its first
        // state by abbreviation.
        const QString state = current->IsEmpty() ? QString() : current->Fields(0)->AsString();
        current->Close();

        Query->Open();
        if (!state.isEmpty())
            Query->Locate(QStringLiteral("ABRV"), state, tsln::db::LocateOption::CaseInsensitive);

        auto states = NewTempQuery();
        states->SetSQL({ QStringLiteral("SELECT STATEID, ABRV AS TITLE FROM STATE ORDER BY ABRV") });
        {
            // Filling must not move the strip off the state just found.
            const QSignalBlocker blocker(ui->cmbxState);
            tsln::ui::fillIdCombo(ui->cmbxState, *states, QString());
        }
        // The combo follows whichever row the query is on after the Locate.
        tsln::ui::selectById(ui->cmbxState, int(Query->FieldByName(QStringLiteral("STATEID"))->AsInteger()));
    } catch (...) {
        ShowError(this, QStringLiteral("PrepareWindow"));
    }
    return result;
}

bool TfrmToolExemptions::ExecuteWindow()
{
    // Non-modal: shows the strip and returns at once.
    show();
    return true;
}

void TfrmToolExemptions::cmbxStateChange()
{
    // A change before PrepareWindow has opened the query is ignored.
    if (Query->Active())
        Query->Locate(QStringLiteral("STATEID"), tsln::ui::selectedId(ui->cmbxState));
}

void TfrmToolExemptions::keyPressEvent(QKeyEvent* event)
{
    // Calls QWidget's handler directly, passing over the key handling of the classes in between.
    QWidget::keyPressEvent(event);
}
