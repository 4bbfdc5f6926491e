#pragma once

#include "records/uBaseWizard.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace Ui
{
class WizardOrderReport;
}
class TfrmPrintQue;
class TPrintQueItem;

// Orders the user's credit reports from the bureaus he checks: online (the program's own page for
// that opens and the wizard closes) or by mail (one request letter per bureau, with the kind of
// request and the forms of identification enclosed, printed from the queue on the last page).
class TfrmWizardOrderReport : public TfrmBaseWizard
{
    Q_OBJECT
public:
    explicit TfrmWizardOrderReport(QObject* AOwner = nullptr);
    ~TfrmWizardOrderReport() override;

    void FormCreate() override;
    bool PrepareWindow() override { return true; }
    bool ValidatePage() override;
    void PageShown(int Index) override;

    void btnAddClick();

    void FillBureauList();
    QString CheckedBureauIds() const;
    // Unchecks, with a warning each, the bureaus that take no orders by mail; true while at least
    // one bureau stays checked.
    bool CheckMailBureaus();
    // Stores the fee and the forms of identification on the checked bureaus.
    void UpdateReportFees();
    // One request letter per checked bureau, in list order; the caller owns the items.
    QList<TPrintQueItem*> BuildLetterItems() const;
    void CreatePrintQue();

    // The request letter of each kind of request, in the order of the choices.
    static constexpr int RequestLetters[3] = { 13, 14, 15 };
    // Only a paid copy costs a fee.
    static constexpr int PaidRequest = 2;
    static constexpr double PaidReportFee = 10.0;

    enum { pgWelcome, pgBureau, pgOrderMethod, pgDetails, pgPrint };

    std::unique_ptr<Ui::WizardOrderReport> ui;
    QPointer<TfrmPrintQue> PrintQueForm;

private:
    bool Refuse(const QString& Key, QWidget* Focus = nullptr);
};
