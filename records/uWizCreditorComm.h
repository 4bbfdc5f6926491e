#pragma once

#include "records/CreditorOffer.h"
#include "records/uBaseWizard.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace Ui
{
class WizardCreditorComm;
}
namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db
class TfrmPrintQue;
class TPrintQueItem;

// Writes one letter to one of the user's creditors: the creditor and the letter, then the pages
// that letter needs (reasons, an offer, a disputed charge, an instalment plan or a pay-off
// amount), then the letter from the print queue on the last page. The answers live in the one row
// of USERCREDITORCOMM, which the creditor letters are merged with.
class TfrmWizardCreditorComm : public TfrmBaseWizard
{
    Q_OBJECT
public:
    explicit TfrmWizardCreditorComm(QObject* AOwner = nullptr);
    ~TfrmWizardCreditorComm() override;

    void FormCreate() override;
    bool PrepareWindow() override { return true; }
    bool ValidatePage() override;
    int PageChanging(int NewIndex) override;
    void PageShown(int Index) override;

    void btnNewClick();
    void UpdateOfferMode();
    // The exits of the offer's edits (percentage, amount, payment, number of instalments).
    void DBEdit2Exit();
    void DBEdit3Exit();
    void DBEdit6Exit();
    void DBEdit7Exit();

    // The page directors of the chosen letter's route.
    void SetLetterRoute(int LetterId);
    // The letter of the saved row, to its creditor; the caller owns the item.
    QList<TPrintQueItem*> BuildLetterItems() const;
    void CreatePrintQue();

    enum { pgWelcome, pgCreditor, pgReasons, pgOffer, pgCharge, pgInstallment, pgPayoffType, pgPrint };

    std::unique_ptr<Ui::WizardCreditorComm> ui;
    tsln::db::Query* Letter = nullptr;
    tsln::db::Query* UserCreditors = nullptr;
    tsln::db::Query* CreditorComm = nullptr;
    tsln::db::DataSource* LetterSource = nullptr;
    tsln::db::DataSource* UserCreditorsSource = nullptr;
    tsln::db::DataSource* CreditorCommSource = nullptr;
    QPointer<TfrmPrintQue> PrintQueForm;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Refuse(const QString& Key, QWidget* Focus);
    bool Editing() const;
    TOfferFigures Figures() const;
    // Stores the figures that differ from the row's; true when one did.
    bool StoreFigures(const TOfferFigures& Figures);
    // Runs an offer rule on the row: its message, or its figures stored.
    void ApplyRule(QString (*Rule)(TOfferFigures&), QWidget* Focus);
    QWidget* FocusOfKey(const QString& Key) const;

    bool m_paymentEnteredLast = false;
};
