#pragma once

#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"

// The system's directory of credit bureaus, embedded in the main window.
class TfrmBrwsBureau : public TfrmBaseEmbeddedClosableDBBrowse
{
    Q_OBJECT
public:
    explicit TfrmBrwsBureau(QObject* AOwner = nullptr);

    bool CanOpenQuery() override;
};
