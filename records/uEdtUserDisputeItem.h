#pragma once

#include "core/forms/uBaseDialogDBEdit.h"

#include <memory>

namespace Ui
{
class EdtUserDisputeItem;
}

class TFrmBrwsUserHistory;

// One disputed item of the current user: the bureau and the account it is about, the reason and
// the consumer statement (each may be picked from the library), its place in the queues and its
// history. A new item starts on track in the first letter queue, not resolved.
class TFrmEdtUserDisputeItem : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TFrmEdtUserDisputeItem(QObject* AOwner = nullptr);
    ~TFrmEdtUserDisputeItem() override;

    bool PrepareWindow() override;

    void btnSelReasonLongClick();
    void btnSelConsumerStatementClick();

    std::unique_ptr<Ui::EdtUserDisputeItem> ui;
    tsln::db::Query* UserBureau = nullptr;
    tsln::db::Query* ReportSection = nullptr;
    tsln::db::Query* Statuses = nullptr;
    TFrmBrwsUserHistory* History = nullptr; // on the History page, goes with the dialog

protected:
    void QueryNewRecord() override;

private:
    void QueryAfterPost();
    // Replaces the text of Field with a text picked from a library; nothing changes on Cancel.
    void PickInto(const TFormClass& Picker, const QString& Field);
};
