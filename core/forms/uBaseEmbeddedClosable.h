#pragma once

#include "core/forms/uBaseEmbedded.h"

class QPushButton;

// An embedded form with a Close button at the bottom of its group box; its content goes into
// pnlClient.
class TfrmBaseEmbeddedClosable : public TfrmBaseEmbedded
{
    Q_OBJECT
public:
    explicit TfrmBaseEmbeddedClosable(QObject* AOwner = nullptr);

    QWidget* pnlClient = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* btnClose = nullptr;
};
