/*
 * Keeps the table of form classes by registered name and the list of forms embedded in the main
 * window, and uses both to carry out an action. dispatchAction checks for a user, finds the
 * registered class, reuses an open form of that class or creates one, embeds it or runs it alone,
 * and decides whether it deletes the form afterwards. The dispatcher is handed to TData when this
 * unit's statics are initialised, so forms must be registered before an action is dispatched.
 */
#include "core/forms/FormRegistry.h"

#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

#include <QWidget>

// Guarded pointers: a form deleted elsewhere turns null here and the lookups skip it.
QList<QPointer<QWidget>> OpenForms;

void dispatchAction(TActionDoc* Doc, QWidget* MainPanel)
{
    // Throwing SilentAbort stops the caller's action after this message.
    if (Doc->HasInfo(QStringLiteral("UserRequired")) && CurrentUserId == 0) {
        tsln::ui::showInformation(QStringLiteral("You must enter a User before using this feature."));
        throw tsln::ui::SilentAbort();
    }
    if (Doc->FormName.isEmpty())
        return;
    const TFormRegistration* registration = FindRegisteredForm(Doc->FormName);
    if (!registration) {
        tsln::ui::showError(QStringLiteral("Form Class Doesn't Exist!!\r\n") + Doc->FormName
            + QStringLiteral("\r\n") + Doc->Describe());
        return;
    }

    const QString show = Doc->InfoValue(QStringLiteral("Show"));
    // Any Show value, or the lack of a main panel, makes a stand-alone form; only an action
    // without Show, given a panel, embeds.
    const bool embedded = show.isEmpty() && MainPanel;
    // Only embedded forms are added to OpenForms, so reuse finds an embedded form of the class and
    // gives it the new action.
    auto* form = qobject_cast<TfrmBase*>(FindOpenForm(registration->FormClass.ClassName));
    const bool reused = form != nullptr;
    if (reused) {
        form->SetActionDoc(Doc);
        form->RefreshWindow();
    } else {
        form = registration->FormClass.Create(Doc);
    }
    if (embedded && !reused) {
        form->setParent(MainPanel, Qt::Widget);
        AddOpenForm(form);
    }

    // A stand-alone form that refused or failed to open must not linger: a wizard left behind
    // would keep error reporting off for the rest of the run.
    const bool ownForm = !embedded && !reused;
    const bool modal = show == QLatin1String("Modal");
    bool prepared = false;
    try {
        prepared = form->PrepareWindow();
        if (prepared)
            form->ExecuteWindow();
    } catch (...) {
        // On an exception an own form is deleted if it never prepared or if its run was modal; the
        // exception then goes on to the caller.
        if (ownForm && (!prepared || modal))
            delete form;
        throw;
    }
    // When prepared, modal alone decides; when refused, only an own form is deleted. For example,
    // Show "Modal" prepared: deleted after ExecuteWindow.
    if (prepared ? modal : ownForm)
        delete form;
}

namespace
{
// Registered when this unit is linked into a program, which every program that has forms does.
[[maybe_unused]] const bool DispatcherRegistered = (TData::SetActionDispatcher(dispatchAction), true);
} // namespace

// ---- form registry ----

namespace
{
QList<TFormRegistration>& formRegistry()
{
    static QList<TFormRegistration> registry;
    return registry;
}

QString registeredName(const TFormClass& formClass)
{
    // Drops the first character, so class name "TfrmX" registers as "frmX".
    return formClass.ClassName.mid(1);
}
} // namespace

void RegisterForm(const TFormClass& FormClass, const QString& Alias)
{
    // A second registration of the same name in any case is ignored and the first one stays.
    if (FindRegisteredForm(registeredName(FormClass)))
        return;
    formRegistry().append({ FormClass, Alias });
}

const TFormRegistration* FindRegisteredForm(const QString& Name)
{
    for (const TFormRegistration& registration : formRegistry()) {
        if (registeredName(registration.FormClass).compare(Name, Qt::CaseInsensitive) == 0)
            return &registration;
    }
    return nullptr;
}

QList<TFormRegistration> RegisteredForms()
{
    // Returns a copy of the registry.
    return formRegistry();
}

void ClearFormRegistry()
{
    formRegistry().clear();
}

// ---- open forms ----

QWidget* FindOpenForm(const QString& ClassName)
{
    for (const QPointer<QWidget>& form : OpenForms) {
        // Compares the live object's meta-object class name, ignoring case, with the full class
        // name, leading "T" included.
        if (form
            && QString::fromLatin1(form->metaObject()->className()).compare(ClassName, Qt::CaseInsensitive)
                == 0)
            return form;
    }
    return nullptr;
}

void AddOpenForm(QWidget* Form)
{
    for (const QPointer<QWidget>& form : OpenForms) {
        if (form == Form)
            return;
    }
    OpenForms.append(Form);
}

void RemoveOpenForm(QWidget* Form)
{
    // Also drops entries whose form is already gone.
    OpenForms.removeIf([Form](const QPointer<QWidget>& form) { return form == Form || form.isNull(); });
}

bool QueryCloseOpenForms()
{
    // Works on a copy, so the loop is not disturbed if closing a form changes OpenForms.
    const QList<QPointer<QWidget>> forms = OpenForms;
    for (const QPointer<QWidget>& form : forms)
        if (form && !form->close())
            return false;
    return true;
}

void CloseAllOpenForms()
{
    while (!OpenForms.isEmpty()) {
        // Taken off the list before the delete; deleting a form that is already gone deletes null,
        // which does nothing.
        QPointer<QWidget> form = OpenForms.takeFirst();
        delete form.data();
    }
}
