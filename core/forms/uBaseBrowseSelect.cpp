/*
 * Turns a browse list into a modal picker. The constructor adds an OK/Cancel bar under the grid,
 * makes double-click and Enter accept, and ExecuteWindow runs the form modally instead of showing
 * it. SelectRecord creates a form from a form class, hands it the selection source, then prepares
 * and runs it. On OK it reads the requested field from the form's query.
 */
#include "core/forms/uBaseBrowseSelect.h"

#include "core/forms/GridList.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmBaseBrowseSelect::TfrmBaseBrowseSelect(QObject* AOwner)
    : TfrmBaseBrowse(AOwner)
{
    // Replaces the browse form's plain Qt::Window flags, so the picker opens as a dialog with a
    // title and close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // A picker's toolbar has no Prior and Next buttons.
    List->setButtons({ DataSetFirst1, DataSetLast1, DataSetAdd, DataSetEdit, DataSetDelete, DataSetRefresh });

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    Buttons = new QDialogButtonBox(pnlButtons);
    btnOK = Buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = Buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* row = new QVBoxLayout(pnlButtons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Buttons);
    layout()->addWidget(pnlButtons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click and Enter pick the row, as OK does: a picker is for choosing. The toolbar's
    // Edit opens it.
    List->hooks.doubleClick = [this] { accept(); };
    List->hooks.enter = [this] { accept(); };
}

bool TfrmBaseBrowseSelect::ExecuteWindow()
{
    return exec() == QDialog::Accepted;
}

bool SelectRecord(
    tsln::db::DataSource* SelectSource, const TFormClass& FormClass, QString& Value, const QString& FieldName)
{
    // A class whose forms are not browse lists gives a null cast, and the call answers false.
    std::unique_ptr<TfrmBaseBrowse> form(qobject_cast<TfrmBaseBrowse*>(FormClass.Create(nullptr)));
    if (!form)
        return false;
    form->SelectSource = SelectSource;
    const bool picked = form->PrepareWindow() && form->ExecuteWindow();
    // On OK the query's current row is the one read, so the picked value comes from the row under
    // the cursor.
    if (picked)
        Value = form->Query->FieldByName(FieldName)->AsString();
    return picked;
}
