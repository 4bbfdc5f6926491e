#pragma once

#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"

// The current user's creditors by name, embedded in the main window.
class TFrmBrwsUserCreditor : public TfrmBaseEmbeddedClosableDBBrowse
{
    Q_OBJECT
public:
    explicit TFrmBrwsUserCreditor(QObject* AOwner = nullptr);
};
