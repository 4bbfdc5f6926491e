#pragma once

#include "core/forms/uBaseBrowseSelect.h"

// The list of users, run as the picker of "Select User...": it opens on the current user, and
// the chosen row's "UserId" becomes current. A double-click opens the user, it does not pick.
class TfrmBrwsUser : public TfrmBaseBrowseSelect
{
    Q_OBJECT
public:
    explicit TfrmBrwsUser(QObject* AOwner = nullptr);

    bool PrepareWindow() override;
};
