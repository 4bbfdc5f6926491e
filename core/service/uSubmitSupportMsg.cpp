/*
 * Builds the support-question dialog and sends its text through the web service's EMailSupport.
 * The OK action is rerouted to btnOKClick, which checks the three fields in order, sends the
 * question, and accepts the dialog only when the service replied. FormCreate prefills name and
 * e-mail from the settings, and ShowSupportQuestion saves them again after an accepted dialog, so
 * they carry over to the next question.
 */
#include "core/service/uSubmitSupportMsg.h"

#include "core/service/Webservices.h"
#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/service/uError.h"
#include "core/data/uMy.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace
{
// Serves both QLineEdit and QPlainTextEdit: the label goes above its editor and is made the
// editor's buddy.
template <typename Editor>
Editor* addField(QVBoxLayout* layout, QWidget* parent, const QString& name, const QString& caption)
{
    auto* editor = new Editor(parent);
    editor->setObjectName(name);
    auto* label = new QLabel(caption, parent);
    label->setBuddy(editor);
    layout->addWidget(label);
    layout->addWidget(editor);
    return editor;
}

// Whitespace counts as blank: "  " trims to "" and fails the check.
bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The service's reply, or nothing when the call failed.
std::optional<QString> sendQuestion(const QString& name, const QString& email, const QString& message)
{
    // Any exception, including one thrown while making the client parameters or the service
    // object, gives nullopt. Without My, the client parameters are empty.
    try {
        const QString params = My ? My->ClientParams() : QString();
        return GetServiceSoap(ServiceAccess { WebServiceURL })->EMailSupport(params, name, email, message);
    } catch (...) {
        return std::nullopt;
    }
}
} // namespace

TfrmSubmitSupportMsg::TfrmSubmitSupportMsg(QObject* AOwner)
    : TfrmBaseDialog(AOwner)
{
    setObjectName(QStringLiteral("frmSubmitSupportMsg"));
    SetCaption(QStringLiteral("Submit Support Question"));
    QWidget* client = ClientArea();
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    edtName = addField<QLineEdit>(layout, client, QStringLiteral("edtName"), QStringLiteral("Your Name"));
    edtEMail = addField<QLineEdit>(
        layout, client, QStringLiteral("edtEMail"), QStringLiteral("Your EMail Address"));
    edtComments = addField<QPlainTextEdit>(
        layout, client, QStringLiteral("edtComments"), QStringLiteral("Question or Comment"));
    edtComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->setStretchFactor(edtComments, 1);
    // With OK rerouted, a failed check or a failed send leaves the dialog open.
    ReplaceOKAction(this, [this] { btnOKClick(); });
    // The dialog passes focus on to the name edit, so the dialog opens with the cursor in that
    // field.
    setFocusProxy(edtName);
    edtName->setFocus();
    resize(330, 251);
}

void TfrmSubmitSupportMsg::FormCreate()
{
    TfrmBaseDialog::FormCreate();
    edtName->setText(Data->GetSetting(QStringLiteral("Support.Name"), QString()));
    edtEMail->setText(Data->GetSetting(QStringLiteral("Support.EMail"), QString()));
}

void TfrmSubmitSupportMsg::btnOKClick()
{
    // All three blank tests run up front, and the first blank field in this order gets focus and
    // its message. For example, with an empty name and an empty question, only the name message
    // appears.
    const struct {
        QWidget* field;
        bool blank;
        const char* message;
    } checks[] = {
        { edtName, isBlank(edtName->text()), "Please enter your full name." },
        { edtEMail, isBlank(edtEMail->text()),
            "Please enter a valid email address. All support is done via email." },
        { edtComments, isBlank(edtComments->toPlainText()), "Please enter a question." },
    };
    for (const auto& check : checks) {
        if (check.blank) {
            check.field->setFocus();
            tsln::ui::showWarning(QString::fromLatin1(check.message), this);
            return;
        }
    }

    const std::optional<QString> reply
        = sendQuestion(edtName->text(), edtEMail->text(), MemoLinesText(edtComments));
    if (!reply) {
        tsln::ui::showError(SubmitFailedMessage(), this);
        return;
    }
    // An empty reply closes the dialog without showing a message.
    if (!reply->isEmpty())
        tsln::ui::showInformation(*reply, this); // the server's text: shown as plain text
    accept();
}

void ShowSupportQuestion()
{
    std::unique_ptr<TfrmSubmitSupportMsg> dialog(CreateForm<TfrmSubmitSupportMsg>(qApp));
    // ExecuteWindow reports an accepted dialog, and btnOKClick accepts only after the service
    // replied, so the settings below are written only after a successful send.
    if (!dialog->ExecuteWindow())
        return;
    Data->SetSetting(QStringLiteral("Support.Name"), dialog->edtName->text(), 0);
    Data->SetSetting(QStringLiteral("Support.EMail"), dialog->edtEMail->text(), 0);
}
