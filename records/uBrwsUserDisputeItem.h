#pragma once

#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"

// The current user's disputed items, embedded in the main window. A dispute may be deleted only
// before its first letter went out or once it is resolved.
class TFrmBrwsUserDisputeItem : public TfrmBaseEmbeddedClosableDBBrowse
{
    Q_OBJECT
public:
    explicit TFrmBrwsUserDisputeItem(QObject* AOwner = nullptr);

    // The queue rule, then the list's own delete (its question and rule).
    bool MayDeleteCurrent();
};
