#pragma once

#include "core/forms/uBase.h"

class QPushButton;

// The root of the modal OK/Cancel dialogs: the form's own widgets go into ClientArea().
class TfrmBaseDialog : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseDialog(QObject* AOwner = nullptr);

    bool ExecuteWindow() override;
    QWidget* ClientArea() const { return m_client; }

    class QPushButton* btnOK = nullptr;
    class QPushButton* btnCancel = nullptr;

protected:
    bool FormCloseQuery() override;

private:
    QWidget* m_client = nullptr;
};
