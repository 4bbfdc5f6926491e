#pragma once

#include "records/uBaseWizard.h"

#include <memory>

namespace Ui
{
class WizardDispute;
}
namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db

// Disputes one item on the reports of one or more of the user's bureaus: the bureaus, the report
// section and account, the reason and an optional consumer statement. Each pass through the page
// "Add Another Dispute?" files one dispute per chosen bureau, all or none.
class TfrmWizardDispute : public TfrmBaseWizard
{
    Q_OBJECT
public:
    explicit TfrmWizardDispute(QObject* AOwner = nullptr);
    ~TfrmWizardDispute() override;

    void FormCreate() override;
    bool PrepareWindow() override { return true; }

    bool ValidatePage() override;
    int PageChanging(int NewIndex) override;
    void PageShown(int Index) override;
    void Finish() override;

    void btnNextClick() override;
    void btnAddClick();
    void btnSelReasonLongClick();
    void btnSelConsumerClick();

    // Writes one dispute and its "Dispute Added" line per checked bureau in one transaction.
    // A failure is shown, and nothing of this pass stays written.
    bool SaveDisputes();

    std::unique_ptr<Ui::WizardDispute> ui;
    tsln::db::Query* Dispute = nullptr;
    tsln::db::DataSource* DontUse = nullptr;

    enum { pgWelcome, pgBureau, pgSectionAccount, pgReason, pgConsumerStatement, pgWhatNext, pgLastPage };

private:
    void FillBureauList();
    void ClearEntryPages();
    bool Refuse(const QString& Key, const QString& FallbackKey = QString());
};
