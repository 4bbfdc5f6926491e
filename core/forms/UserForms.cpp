/*
 * Opens the registered user picker and user dialog by class name and turns their outcomes into
 * user ids. Each entry looks its form up in the registry; a missing registration is reported and
 * answers false. The picker reads the id from its own query after OK, while adding and editing go
 * through the record-dialog routines.
 */
#include "core/forms/UserForms.h"

#include "core/forms/FormRegistry.h"
#include "core/forms/uBaseBrowseSelect.h"
#include "core/forms/uBaseDialogDBEdit.h"
#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/MessageBox.h"

#include <memory>

namespace
{
const TFormClass* registeredUserForm(const QString& name)
{
    if (const TFormRegistration* registration = FindRegisteredForm(name))
        return &registration->FormClass;
    tsln::ui::showError(QStringLiteral("Form Class Doesn't Exist!!\r\n") + name);
    return nullptr;
}

// The picker's list: a browse form's own query, else the open query of the form that carries a
// UserId field.
tsln::db::Query* pickerQuery(const QObject* form)
{
    if (const auto* browse = qobject_cast<const TfrmBaseBrowse*>(form))
        return browse->Query;
    // The first active child query with a UserId field wins; when several qualify, findChildren's
    // order decides.
    for (tsln::db::Query* query : form->findChildren<tsln::db::Query*>()) {
        if (query->Active() && query->FindField(QStringLiteral("UserId")))
            return query;
    }
    return nullptr;
}
} // namespace

bool SelectUserForm(int& UserId)
{
    const TFormClass* formClass = registeredUserForm(QStringLiteral("frmBrwsUser"));
    if (!formClass)
        return false;
    std::unique_ptr<TfrmBase> form(formClass->Create(nullptr));
    if (!form->PrepareWindow() || !form->ExecuteWindow())
        return false;
    const tsln::db::Query* query = pickerQuery(form.get());
    // A closed or empty list after OK gives false instead of reading a field of no row.
    if (!query || !query->Active() || query->IsEmpty())
        return false;
    UserId = int(query->FieldByName(QStringLiteral("UserId"))->AsInteger());
    return true;
}

bool EditUserForm(int UserId)
{
    const TFormClass* formClass = registeredUserForm(QStringLiteral("frmEdtuser"));
    return formClass && EditRecord(nullptr, *formClass, UserId);
}

bool AddUserForm(int& NewUserId)
{
    const TFormClass* formClass = registeredUserForm(QStringLiteral("frmEdtuser"));
    if (!formClass)
        return false;
    // AddRecord puts the saved row's first field into the source's Tag, 0 when nothing was saved,
    // and that is how the new id comes back.
    tsln::db::DataSource source;
    if (!AddRecord(&source, *formClass))
        return false;
    NewUserId = int(source.Tag());
    return true;
}
