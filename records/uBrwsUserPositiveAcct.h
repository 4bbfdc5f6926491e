#pragma once

#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"

// The current user's positive accounts by name, embedded in the main window. An account whose
// letter was printed stays, as the record of what was asked.
class TFrmBrwsUserPositiveAcct : public TfrmBaseEmbeddedClosableDBBrowse
{
    Q_OBJECT
public:
    explicit TFrmBrwsUserPositiveAcct(QObject* AOwner = nullptr);

    void FormCreate() override;
};

// Shown when the user deletes a positive account whose letter was printed.
extern const QString kPrintedPositiveAcctDelete;
