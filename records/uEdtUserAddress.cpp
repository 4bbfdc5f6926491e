/*
 * Edits one address of a user and, once the dialog is accepted, keeps the current and last marks
 * consistent across all of that user's addresses. While the row is edited, the check boxes make
 * the two marks exclusive on it. On an accepted close the row is read again and AddressRules
 * counts and clears marks on one scratch query bound to the user's key and the address's key. When
 * another address holds the same mark, a question decides which address keeps it. A user left with
 * no current address is asked to make this one current, or is warned.
 */
#include "records/uEdtUserAddress.h"

#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordFormHelpers.h"
#include "ui_EdtUserAddress.h"

namespace
{
const QString kAnotherLatest = QStringLiteral("There is another address selected as the latest address.\r\n"
                                              "You may have as many previous addresses as you like but only "
                                              "one can be selected as the latest address.\r\n\r\n"
                                              "Would you like to make this your latest address?");
const QString kAnotherCurrent = QStringLiteral("There is another address selected as the current address.\r\n"
                                               "You may only have one current address at a time.\r\n\r\n"
                                               "Would you like to make this your new current address?");
const QString kNoCurrent = QStringLiteral("You do not have an Address designated as your Current Address.\r\n"
                                          "You must have a Current Address before printing letters.\r\n\r\n"
                                          "Would you like to set this address as your Current Address?");
const QString kNeedCurrent
    = QStringLiteral("Before Printing Letters you'll need to enter or designate a Current Address.");

// The address rules' statements, on one scratch query, with the saved row's user and key bound.
class AddressRules
{
public:
    // One query, owned here, serves every statement, and the keys are bound anew on each prepare.
    AddressRules(qint64 userId, qint64 addressId)
        : m_query(NewTempQuery())
        , m_userId(userId)
        , m_addressId(addressId)
    {
    }

    // Closing after the read leaves the query free for the next statement.
    qint64 count(const QString& where)
    {
        prepare(QStringLiteral("SELECT COUNT(*) FROM USERADDRESS WHERE ") + where);
        m_query->Open();
        const qint64 result = m_query->Fields(0)->AsInteger();
        m_query->Close();
        return result;
    }

    void update(const QString& statement)
    {
        prepare(statement);
        m_query->ExecSQL();
    }

    // When another address of the user carries the mark too, the question decides which keeps it.
    void keepOne(const QString& column, const QString& question, QWidget* parent)
    {
        const QString others = QStringLiteral(" USERID = :UserId AND USERADDRESSID <> :UserAddressId");
        if (count(column + QStringLiteral(" = 1 AND") + others) == 0)
            return;
        const QString clear
            = QStringLiteral("UPDATE USERADDRESS SET ") + column + QStringLiteral(" = 0 WHERE");
        // Example for ISCURRENT, with address 12 just saved and address 9 also current: Yes clears
        // ISCURRENT on every other address of the user, address 9 included. No clears it on
        // address 12 alone, so one address keeps the mark.
        if (tsln::ui::confirm(question, parent))
            update(clear + others);
        else
            update(clear + QStringLiteral(" USERADDRESSID = :UserAddressId"));
    }

private:
    // Only the parameters that the statement names are bound, so the clear of this one address,
    // which has no :UserId, still runs.
    void prepare(const QString& sql)
    {
        m_query->SetSQL({ sql });
        if (auto* user = m_query->FindParam(QStringLiteral("UserId")))
            user->SetAsInteger(m_userId);
        if (auto* address = m_query->FindParam(QStringLiteral("UserAddressId")))
            address->SetAsInteger(m_addressId);
    }

    std::unique_ptr<tsln::db::Query> m_query;
    qint64 m_userId;
    qint64 m_addressId;
};

} // namespace

TfrmEdtUserAddress::TfrmEdtUserAddress(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtUserAddress>())
{
    ui->setupUi(ClientArea());
    // clicked comes only from the user's click, not from a field being set, so neither handler
    // sets off the other.
    connect(ui->DBCheckBox1, &QCheckBox::clicked, this,
        [this] { tsln::ui::guarded([this] { DBCheckBox1Click(); }); });
    connect(ui->DBCheckBox2, &QCheckBox::clicked, this,
        [this] { tsln::ui::guarded([this] { DBCheckBox2Click(); }); });
    ui->PageControl1->setCurrentIndex(0);
    ui->DBCheckBox1->setFocus();
}

TfrmEdtUserAddress::~TfrmEdtUserAddress() = default;

// A new address belongs to the user of Source and starts with neither mark, which the grid shows
// as "Old".
bool TfrmEdtUserAddress::NewRecord(tsln::db::DataSource* Source)
{
    TfrmBaseDialogDBEdit::NewRecord(Source);
    TakeUserOfSource(*Query, Source);
    Query->FieldByName(QStringLiteral("IsCurrent"))->SetAsBoolean(false);
    Query->FieldByName(QStringLiteral("IsPrevious"))->SetAsBoolean(false);
    return true;
}

// A row is never both current and last through the check boxes.
void TfrmEdtUserAddress::DBCheckBox1Click()
{
    // Only a box that was just checked clears the other; unchecking one leaves the other as it is.
    if (IsEditing(*Query) && Query->FieldByName(QStringLiteral("IsCurrent"))->AsBoolean())
        Query->FieldByName(QStringLiteral("IsPrevious"))->SetAsBoolean(false);
}

void TfrmEdtUserAddress::DBCheckBox2Click()
{
    if (IsEditing(*Query) && Query->FieldByName(QStringLiteral("IsPrevious"))->AsBoolean())
        Query->FieldByName(QStringLiteral("IsCurrent"))->SetAsBoolean(false);
}

bool TfrmEdtUserAddress::FormCloseQuery()
{
    if (!TfrmBaseDialogDBEdit::FormCloseQuery())
        return false;
    // The rules run only on OK, and not at all when the base refuses the close.
    if (ModalResult() == QDialog::Accepted)
        ApplyAddressRules();
    return true;
}

void TfrmEdtUserAddress::ApplyAddressRules()
{
    // Reopening reads the row as saved, its key and marks included.
    Query->Close();
    Query->Open();
    const qint64 addressId = Query->FieldByName(QStringLiteral("UserAddressId"))->AsInteger();
    AddressRules rules(Query->FieldByName(QStringLiteral("UserId"))->AsInteger(), addressId);
    const bool isCurrent = Query->FieldByName(QStringLiteral("IsCurrent"))->AsBoolean();
    const bool isPrevious = Query->FieldByName(QStringLiteral("IsPrevious"))->AsBoolean();

    // The last mark counts only on a row that is not current.
    if (!isCurrent && isPrevious)
        rules.keepOne(QStringLiteral("ISPREVIOUS"), kAnotherLatest, this);
    if (isCurrent)
        rules.keepOne(QStringLiteral("ISCURRENT"), kAnotherCurrent, this);
    // Counted after the questions, which may have cleared this row's mark. Answering No to
    // kAnotherCurrent leaves the other address current, so nothing more is asked.
    if (rules.count(QStringLiteral("USERID = :UserId AND ISCURRENT = 1")) > 0)
        return;
    // Yes puts the reopened row, which is only browsing, back in edit mode, marks it current and
    // posts it.
    if (tsln::ui::confirmWarning(kNoCurrent, this)) {
        // The current address is never the last one as well.
        EnsureEditMode();
        Query->FieldByName(QStringLiteral("IsCurrent"))->SetAsBoolean(true);
        Query->FieldByName(QStringLiteral("IsPrevious"))->SetAsBoolean(false);
        PostRecord();
    } else {
        // Declining leaves the user with no current address until one is chosen later.
        tsln::ui::showWarning(kNeedCurrent, this);
    }
}
