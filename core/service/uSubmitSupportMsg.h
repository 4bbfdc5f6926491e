#pragma once

#include "core/forms/uBaseDialog.h"

class QLineEdit;
class QPlainTextEdit;

// A question to the maker's support, sent through the web service.
class TfrmSubmitSupportMsg : public TfrmBaseDialog
{
    Q_OBJECT
public:
    explicit TfrmSubmitSupportMsg(QObject* AOwner = nullptr);

    // Hints, then name and e-mail from the stored support settings.
    void FormCreate() override;
    // Checks the fields, sends the question and closes the dialog once the service took it; on a
    // failure the dialog stays open with its texts.
    void btnOKClick();

    QLineEdit* edtName = nullptr;
    QLineEdit* edtEMail = nullptr;
    QPlainTextEdit* edtComments = nullptr;
};

// Runs the dialog; after a successful send the name and e-mail are kept as settings.
void ShowSupportQuestion();
