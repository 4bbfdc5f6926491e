#pragma once

#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"

// The current user's credit bureaus, embedded in the main window.
class TFrmBrwsUserBureau : public TfrmBaseEmbeddedClosableDBBrowse
{
    Q_OBJECT
public:
    explicit TFrmBrwsUserBureau(QObject* AOwner = nullptr);
};
