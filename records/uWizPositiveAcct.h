#pragma once

#include "records/uBaseWizard.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class TfrmPrintQue;
class TPrintQueItem;

namespace Ui
{
class WizardPositiveAcct;
}
namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db

// Asks the user's bureaus to add accounts in good standing to his report: the bureaus, new or
// existing positive accounts, then one letter per bureau listing every chosen account, printed
// from the queue on the last page. Printing a letter marks its accounts as printed.
class TfrmWizardPositiveAcct : public TfrmBaseWizard
{
    Q_OBJECT
public:
    explicit TfrmWizardPositiveAcct(QObject* AOwner = nullptr);
    ~TfrmWizardPositiveAcct() override;

    void FormCreate() override;
    bool PrepareWindow() override { return true; }

    bool ValidatePage() override;
    int PageChanging(int NewIndex) override;
    void PageShown(int Index) override;

    void btnAddClick();

    // The letters of the checked bureaus and accounts, one per bureau in list order.
    QList<TPrintQueItem*> BuildLetterItems() const;
    QString CheckedBureauIds() const;
    QStringList CheckedAccountIdList() const;

    std::unique_ptr<Ui::WizardPositiveAcct> ui;
    tsln::db::Query* PosAcct = nullptr;
    tsln::db::DataSource* PosAcctSource = nullptr;
    tsln::db::Query* AcctType = nullptr;
    QPointer<TfrmPrintQue> PrintQueForm;

    enum {
        pgWelcome,
        pgBureau,
        pgAddOrSelect,
        pgAddAccount1,
        pgAddAccount2,
        pgWhatNext,
        pgAccounts,
        pgPrint
    };

private:
    void FillBureauList();
    void FillAccountList();
    void CreatePrintQue();
    bool Refuse(const QString& Key, QWidget* Focus = nullptr);
    bool FieldsFilled(const QStringList& Fields) const;
    // Saves the account being entered with its history line and lists it checked.
    bool SaveAccount();
};
