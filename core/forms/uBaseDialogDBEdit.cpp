/*
 * Implements the record dialog: one row query bound to the dialog's inputs and opened by id, with
 * detail queries, validation and a transactional save on OK. AddRecord and EditRecord create the
 * dialog from a form class and set the ID parameter, -1 for a new row. They then call
 * PrepareWindow, which opens the row query, then NewRecord or the found-row check,
 * OpenDetailQueries and ExecuteWindow. OK passes through FormCloseQuery, which validates the
 * fields and posts the row. closeAndCancel then drops any pending edit and closes the queries, on
 * both normal and exception exits.
 */
#include "core/forms/uBaseDialogDBEdit.h"

#include "core/forms/BrowseSupport.h"
#include "core/data/Clock.h"
#include "core/forms/LookupLists.h"
#include "core/data/uConsts.h"
#include "core/forms/uDBMessages.h"
#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"
#include "platform/sys/CommaText.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/FieldCheck.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"

#include <QPushButton>

#include <memory>

using tsln::db::DataSetState;
using tsln::db::DataSource;

namespace
{
bool isEditing(const tsln::db::Query& query)
{
    return query.State() == DataSetState::Edit || query.State() == DataSetState::Insert;
}

// A masked value that holds only its literals ("   -   -    ") counts as empty.
bool isBlank(const tsln::db::Field& field)
{
    const QString text = field.AsString().trimmed();
    if (text.isEmpty() || field.EditMask().isEmpty())
        return text.isEmpty();
    // Only non-empty text under a mask reaches this line; the mask's valueOf takes out the
    // literals before the emptiness test.
    return tsln::ui::EditMask(field.EditMask()).valueOf(field.AsString()).trimmed().isEmpty();
}

// A birth date ahead of today is a typing slip, never a fact.
void checkNoFutureDates(QWidget* root, const DataSource* source)
{
    // Only edits marked NoFutureDate and bound to this dialog's source are checked; the first date
    // after today throws, naming the field.
    for (tsln::ui::DBEdit* edit : root->findChildren<tsln::ui::DBEdit*>()) {
        if (!edit->property("NoFutureDate").toBool() || edit->dataSource() != source)
            continue;
        const tsln::db::Field* field = edit->field();
        if (field && !field->IsNull() && field->AsDateTime().date() > Clock::today())
            throw tsln::ui::FieldInputError(
                edit, QStringLiteral("%1 cannot be in the future.").arg(tsln::ui::fieldCaption(edit)));
    }
}

void closeAndCancel(TfrmBaseDialogDBEdit& form)
{
    // Each step checks the query's state, so calling this on an already closed form does nothing.
    if (isEditing(*form.Query))
        form.Query->Cancel();
    if (form.Query->Active())
        form.Query->Close();
    form.CloseDetailQueries();
}

std::unique_ptr<TfrmBaseDialogDBEdit> createDialog(const TFormClass& FormClass, const QString& FormParam)
{
    // A class whose forms are not record dialogs throws runtime_error, which AddRecord and
    // EditRecord pass on to their callers.
    std::unique_ptr<TfrmBaseDialogDBEdit> form(
        qobject_cast<TfrmBaseDialogDBEdit*>(FormClass.Create(nullptr)));
    if (!form)
        throw std::runtime_error(
            "The form class " + FormClass.ClassName.toStdString() + " is not a record dialog.");
    form->FormParam = FormParam;
    return form;
}
} // namespace

TfrmBaseDialogDBEdit::TfrmBaseDialogDBEdit(QObject* AOwner)
    : TfrmBaseDialog(AOwner)
{
    Query = MakeFormQuery(this, QuerySource, true);
    // AfterOpen applies edit masks on each open; OnNewRecord fills UserId and sets IsNewRecord
    // when a row is appended.
    Query->SetHandler(tsln::db::DataSetEvent::AfterOpen, [this](tsln::db::Query&) { QueryAfterOpen(); });
    Query->SetHandler(tsln::db::DataSetEvent::OnNewRecord, [this](tsln::db::Query&) { QueryNewRecord(); });
}

TfrmBaseDialogDBEdit::~TfrmBaseDialogDBEdit() = default;

void TfrmBaseDialogDBEdit::FormCreate()
{
    // Binding comes before the base create handling applies hints; IsNewRecord stays 0 until a row
    // is appended.
    BindRecord();
    TfrmBaseDialog::FormCreate();
    IsNewRecord = 0;
}

// The dialog's layout names its table and key ("BaseTable", "KeyField" on its root) and the field
// of each input: the row query and the bindings follow from them.
void TfrmBaseDialogDBEdit::BindRecord()
{
    const QString table = ClientArea()->property("BaseTable").toString();
    // SQL the dialog already set is kept. Otherwise, with BaseTable "CLIENT" and no KeyField, the
    // query becomes SELECT * FROM CLIENT WHERE CLIENTID = :ID, with the identifiers quoted.
    if (Query->SQL().isEmpty() && !table.isEmpty()) {
        QString key = ClientArea()->property("KeyField").toString();
        if (key.isEmpty())
            key = table + QStringLiteral("ID");
        Query->SetSQL({ QStringLiteral("SELECT * FROM ") + tsln::db::quoteIdentifier(table),
            QStringLiteral("WHERE ") + tsln::db::quoteIdentifier(key) + QStringLiteral(" = :ID") });
    }
    tsln::ui::bindDataAwareChildren(this, QuerySource);
    bindLookupLists(this);
    if (Caption().isEmpty())
        SetCaption(ClientArea()->windowTitle());
    // With OkHelpContext 500, OK gets help context 500 and Cancel 501; zero or no property leaves
    // both alone.
    if (const int ok = ClientArea()->property("OkHelpContext").toInt(); ok > 0) {
        tsln::ui::setHelpContext(btnOK, ok);
        tsln::ui::setHelpContext(btnCancel, ok + 1);
    }
}

bool TfrmBaseDialogDBEdit::PrepareWindow()
{
    return TfrmBaseDialog::PrepareWindow() && OpenQuery();
}

bool TfrmBaseDialogDBEdit::OpenQuery()
{
    return CanOpenQuery() ? OpenFormQuery(this, *Query) : Query->Active();
}

bool TfrmBaseDialogDBEdit::OpenDetailQueries()
{
    try {
        for (tsln::db::Query* detail : findChildren<tsln::db::Query*>()) {
            // Skips the row query, any query already open and queries tagged 2, which this method
            // leaves closed.
            if (detail == Query || detail->Active() || detail->Tag() == 2)
                continue;
            SetCurrentUserParam(*detail);
            detail->Open();
            tsln::ui::checkBoundFields(this, *detail);
        }
    } catch (...) {
        // On a failure every active detail query is closed before the error goes on, including
        // those that were open before this call.
        CloseDetailQueries();
        throw;
    }
    return true;
}

bool TfrmBaseDialogDBEdit::CloseDetailQueries()
{
    for (tsln::db::Query* detail : findChildren<tsln::db::Query*>()) {
        if (detail != Query && detail->Active())
            detail->Close();
    }
    return true;
}

bool TfrmBaseDialogDBEdit::NewRecord(DataSource* /*Source*/)
{
    // Source is not used; the row is appended to the query opened with ID -1, which fires
    // OnNewRecord.
    Query->Append();
    return true;
}

void TfrmBaseDialogDBEdit::PostRecord()
{
    // The failed check has already told the user, so SilentAbort lets callers stop without a
    // second message.
    if (!RecordFieldsOK())
        throw tsln::ui::SilentAbort();
    // Whether this was an insert is taken before Post, which ends the insert state.
    const bool inserting = Query->State() == DataSetState::Insert;
    try {
        // The row and what its after-post handler writes (a history row) are saved together.
        tsln::db::Transaction transaction(*Query->GetConnection());
        Query->Post();
        transaction.commit();
    } catch (...) {
        // A failure after the row was taken as saved rolled it back: show what is stored, so a
        // second OK cannot pass for a save.
        if (!isEditing(*Query)) {
            Query->Close();
            if (inserting)
                Query->ParamByName(QStringLiteral("ID"))->SetAsInteger(-1);
            Query->Open();
            if (inserting)
                Query->Append();
        }
        throw;
    }
}

void TfrmBaseDialogDBEdit::EnsureEditMode()
{
    if (!isEditing(*Query))
        Query->Edit();
}

bool TfrmBaseDialogDBEdit::RequiredFieldsOK()
{
    const TDBMessage* rule
        = DBMessages()->FindMessage(QStringLiteral("MSG"), QStringLiteral("REQUIREDFIELDS"));
    if (!rule)
        return true;
    for (const QString& name : tsln::sys::parseCommaText(rule->Summary)) {
        if (isBlank(*Query->FieldByName(name.trimmed()))) {
            tsln::ui::showWarning(QStringLiteral("Unable to save, there is required information missing.\r\n"
                                                 "Required fields are noted with * and labeled in red."),
                this);
            return false;
        }
    }
    return true;
}

bool TfrmBaseDialogDBEdit::RecordFieldsOK()
{
    try {
        if (Query->State() != DataSetState::Inactive)
            Query->UpdateRecord();
        if (isEditing(*Query)) {
            // Input and future-date checks run only while editing or inserting; the first
            // FieldInputError is shown at its field and answers false.
            tsln::ui::checkBoundInputs(ClientArea(), QuerySource);
            checkNoFutureDates(ClientArea(), QuerySource);
        }
    } catch (const tsln::ui::FieldInputError& error) {
        tsln::ui::showFieldError(error, this);
        return false;
    }
    return RequiredFieldsOK();
}

bool TfrmBaseDialogDBEdit::FormCloseQuery()
{
    if (!TfrmBaseDialog::FormCloseQuery())
        return false;
    // Cancel and every other non-OK close skip validation and saving.
    if (ModalResult() != QDialog::Accepted)
        return true;
    if (!RecordFieldsOK())
        return false;
    if (isEditing(*Query)) {
        try {
            PostRecord();
            // After the post, the first parameter, :ID in the generated SQL, takes the saved row's
            // first field, so a new row's key replaces -1 for later reopens.
            Query->Params().Items(0)->SetAsInteger(Query->Fields(0)->AsInteger());
        } catch (const tsln::ui::SilentAbort&) {
            return false;
        } catch (const std::exception& e) {
            tsln::ui::showError(QString::fromUtf8(e.what()), this);
            return false;
        }
    }
    return true;
}

void TfrmBaseDialogDBEdit::QueryAfterOpen()
{
    SetEditMasks(*Query);
}

void TfrmBaseDialogDBEdit::QueryNewRecord()
{
    if (Query->FindField(QStringLiteral("UserId")))
        SetUserIdField(*Query);
    IsNewRecord = 1;
}

bool AddRecord(DataSource* Source, const TFormClass& FormClass, const QString& FormParam)
{
    if (!FormClass)
        return false;
    auto form = createDialog(FormClass, FormParam);
    // -1 is the ID of a new record; after a successful OK, FormCloseQuery replaces it with the
    // saved key.
    form->Query->ParamByName(QStringLiteral("ID"))->SetAsInteger(-1);
    form->SetCaption(QStringLiteral("Add ") + form->Caption());

    bool result = false;
    try {
        if (form->PrepareWindow() && form->NewRecord(Source) && form->OpenDetailQueries()) {
            result = form->ExecuteWindow();
            // The source's Tag carries the new key out, for example 42 after saving a row whose
            // first field is 42, or 0 after Cancel or an empty query.
            if (Source)
                Source->SetTag(result && form->Query->Active() && !form->Query->IsEmpty()
                        ? form->Query->Fields(0)->AsInteger()
                        : 0);
        }
    } catch (...) {
        // The queries are closed before the error goes on; the unique_ptr then frees the form.
        closeAndCancel(*form);
        throw;
    }
    closeAndCancel(*form);
    return result;
}

bool EditRecord(DataSource* Source, const TFormClass& FormClass, int Id, const QString& FormParam)
{
    if (!FormClass)
        return false;
    auto form = createDialog(FormClass, FormParam);
    if (Source && Source->DataSet())
        Id = int(Source->DataSet()->Fields(0)->AsInteger());
    form->Query->ParamByName(QStringLiteral("ID"))->SetAsInteger(Id);
    form->SetCaption(QStringLiteral("Edit ") + form->Caption());

    bool ok = form->PrepareWindow();
    // Detail queries open even when PrepareWindow failed; the check below decides whether the row
    // was found.
    form->OpenDetailQueries();
    // A closed query, no row, or a row whose first field differs from Id (7 asked, 8 found) closes
    // the form and throws.
    if (!form->Query->Active() || form->Query->IsEmpty() || form->Query->Fields(0)->AsInteger() != Id) {
        closeAndCancel(*form);
        throw std::runtime_error("Unable to locate the record to edit.");
    }
    if (ok) {
        try {
            ok = form->ExecuteWindow();
            // A row still in an editing state after OK is posted here.
            if (ok && isEditing(*form->Query))
                form->PostRecord();
        } catch (...) {
            closeAndCancel(*form);
            throw;
        }
    }
    closeAndCancel(*form);
    return ok;
}
