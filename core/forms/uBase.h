#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QKeyEvent;
class TActionDoc;
class TDBMessageList;

// The root of the program's forms. A form is created in two steps (CreateForm): the constructor
// builds its widgets, then FormCreate runs the create handling that needs the whole form (hints).
// Forms stand alone as dialogs, or are embedded as child widgets of the main window's panel.
class TfrmBase : public QDialog
{
    Q_OBJECT
public:
    // The form keeps AOwner as its action when it is a TActionDoc; forms are owned by the
    // application whatever the argument.
    explicit TfrmBase(QObject* AOwner = nullptr);
    ~TfrmBase() override;

    virtual void FormCreate();

    virtual bool PrepareWindow() { return true; }
    virtual bool CheckWindow() { return true; }
    virtual bool ExecuteWindow() { return true; }
    virtual void SetActionDoc(TActionDoc* Doc);
    virtual void RefreshWindow() { }

    TActionDoc* ActionDoc() const;
    TDBMessageList* DBMessages();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    // The outcome of a modal form: QDialog::Accepted (OK) or QDialog::Rejected (Cancel).
    int ModalResult() const { return m_modalResult; }

    // Keys the form sees before its controls (key preview); F11 opens the calculator.
    virtual void FormKeyDown(QKeyEvent* event);
    // What F11 runs in every form: the calculator (core/views/uCalculator) registers it, so the
    // framework needs no calculator of its own.
    using CalculatorKeyHandler = void (*)();
    static void SetCalculatorKeyHandler(CalculatorKeyHandler Handler);

protected:
    // May veto a close; ModalResult() tells how the form is being closed.
    virtual bool FormCloseQuery() { return true; }
    // Frees a transient action and the texts; descendants clean up in their destructors.
    void FormDestroy();

    // Every close goes through here (the window's close button rejects), so a veto holds.
    void done(int result) override;
    // Tab and Shift+Tab follow the reading order of the form's layout (Qt's own focus chain is
    // left as it is: it follows creation order).
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<TActionDoc> m_actionDoc;
    std::unique_ptr<TDBMessageList> m_dbMessages;
    int m_modalResult = QDialog::Rejected;
    bool m_destroyed = false;
    bool m_tabOrderSet = false;
};

template <typename Form> Form* CreateForm(QObject* AOwner = nullptr)
{
    auto* form = new Form(AOwner);
    form->FormCreate();
    return form;
}

// The class name of a form as the registry and the form texts know it.
QString FormClassName(const QObject* form);

// A form class as the registry and the record routines take it: its name and how to create it.
struct TFormClass {
    QString ClassName;
    std::function<TfrmBase*(QObject* AOwner)> Create;

    explicit operator bool() const { return static_cast<bool>(Create); }
};

template <typename Form> TFormClass FormClass()
{
    return { QString::fromLatin1(Form::staticMetaObject.className()),
        [](QObject* owner) -> TfrmBase* { return CreateForm<Form>(owner); } };
}
