/*
 * Lays out a dialog as a client panel above an OK/Cancel button box wired to accept and reject.
 * ExecuteWindow runs it modally and reports whether OK closed it.
 */
#include "core/forms/uBaseDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBaseDialog::TfrmBaseDialog(QObject* AOwner)
    : TfrmBase(AOwner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("pnlClient"));
    layout->addWidget(m_client, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool TfrmBaseDialog::ExecuteWindow()
{
    return exec() == QDialog::Accepted;
}

bool TfrmBaseDialog::FormCloseQuery()
{
    // Pending events are handled before any descendant's close checks run; the base part itself
    // never vetoes.
    QApplication::processEvents();
    return true;
}
