#pragma once

#include "core/forms/uBaseDialogDBEdit.h"

#include <QStringList>

#include <memory>

namespace Ui
{
class EdtUserBureau;
}

// The two tables the fifteen address columns of a bureau are made of (prefix + field).
extern const QStringList BureauAddressPrefixes; // dispute, report request, positive information
extern const QStringList BureauAddressFields;

// One of the user's bureaus: the name and address to write to for disputes, report requests and
// positive information. A new one starts as a copy of a system bureau or is typed in. A wizard
// passes the name of the one address tab it needs as the form parameter.
class TFrmEdtUserBureau : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TFrmEdtUserBureau(QObject* AOwner = nullptr);
    ~TFrmEdtUserBureau() override;

    bool PrepareWindow() override;
    bool NewRecord(tsln::db::DataSource* Source) override;

    std::unique_ptr<Ui::EdtUserBureau> ui;
    class TFrmBrwsUserHistory* History = nullptr; // on the History page, goes with the dialog

private:
    void QueryBeforePost();
    void QueryAfterPost();
    void CopyFromSystemBureau(int BureauId);
    // A system bureau the user has already is not added again: the user is told, true.
    bool RefuseBureauTwice(int BureauId);
    // The prefix of the address tab shown now.
    QString ShownPrefix() const;
    void FocusShownName();
};
