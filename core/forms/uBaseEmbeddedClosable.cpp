/*
 * Lays out the closable embedded form's group box as a column: the client panel takes all spare
 * height, and below it a row holds the Close button at its right edge.
 */
#include "core/forms/uBaseEmbeddedClosable.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBaseEmbeddedClosable::TfrmBaseEmbeddedClosable(QObject* AOwner)
    : TfrmBaseEmbedded(AOwner)
{
    auto* layout = new QVBoxLayout(pnlMain);
    pnlClient = new QWidget(pnlMain);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    layout->addWidget(pnlClient, 1);
    pnlButtons = new QWidget(pnlMain);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto* row = new QHBoxLayout(pnlButtons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Close"), pnlButtons);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    row->addWidget(btnClose);
    layout->addWidget(pnlButtons);
    // An accepted close frees the form and shows again the form that was behind it.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}
