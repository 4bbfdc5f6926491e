#pragma once

#include "core/forms/uBaseDialog.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct TErrorReport;

// Contact data for an error report; name, e-mail, phone and best time are kept for next time.
class TfrmErrorContact : public TfrmBaseDialog
{
    Q_OBJECT
public:
    explicit TfrmErrorContact(QObject* AOwner = nullptr);

    // Fills the fields from the stored contact settings. Builds nothing from the hint file: it is
    // part of reporting an error and must open whatever state the program folder is in.
    void FormCreate() override;

    // The chosen radio item of rbgBestTime; -1 when none is chosen.
    int BestTimeItemIndex() const;
    void SetBestTimeItemIndex(int Index);

    QLineEdit* edtName = nullptr;
    QLineEdit* edtEMail = nullptr;
    QLineEdit* edtPhone = nullptr;
    QGroupBox* rbgBestTime = nullptr;
    QPlainTextEdit* edtComments = nullptr;
    QLabel* lblTimeZone = nullptr;

private:
    QButtonGroup* m_bestTimes = nullptr;
};

// Runs the contact dialog. On OK the report gets the contact data and comments, and the contact
// data is stored as settings; true when it was closed with OK.
bool AskErrorContact(TErrorReport& Report);
