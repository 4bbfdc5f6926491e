#pragma once

#include "core/forms/uBaseDialogDBEdit.h"

#include <memory>

namespace Ui
{
class EdtBureau;
}

// A bureau of the system's directory, with its report request, dispute and positive information
// addresses. A new bureau takes requests by mail.
class TfrmEdtBureau : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TfrmEdtBureau(QObject* AOwner = nullptr);
    ~TfrmEdtBureau() override;

    std::unique_ptr<Ui::EdtBureau> ui;

protected:
    void QueryNewRecord() override;
};
