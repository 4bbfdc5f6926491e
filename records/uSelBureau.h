#pragma once

#include "core/forms/uBaseBrowseSelect.h"

// The picker of a system bureau for a new user's bureau; "New" asks for a bureau typed in by hand.
class TfrmSelBureau : public TfrmBaseBrowseSelect
{
    Q_OBJECT
public:
    explicit TfrmSelBureau(QObject* AOwner = nullptr);

    void FormCreate() override;

    QPushButton* btnNew = nullptr;
    bool NewClicked = false;
};

// Runs the picker. True when it closed with OK or "New"; BureauId is then the chosen bureau, or 0
// after "New".
bool SelectBureau(int& BureauId);
