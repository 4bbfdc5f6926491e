/*
 * Builds and runs the contact dialog that goes with an error report. The constructor lays out
 * three edits, a three-item best-time radio group, a comments memo and a red time-zone note.
 * FormCreate then fills name, e-mail, phone and best time from the "Support.*" settings.
 * AskErrorContact runs the dialog and, only when it is closed with OK, copies the fields into the
 * report and writes the four contact values back under the same keys. Reading a setting turns any
 * exception into an empty value, and a failed write is shown as a message without changing the
 * result.
 */
#include "core/service/uErrorContact.h"

#include "core/service/Webservices.h"
#include "core/data/uData.h"
#include "core/service/uError.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace
{
// Item i becomes button id i, so the ids 0 to 2 are the indexes that BestTimeIndex and
// BestTimeName convert to and from the stored names.
const char* const BestTimeItems[] = { "Morning (10am-12pm)", "Afternoon (1pm-5pm)", "Evening (6pm-9pm)" };

// Adds one labelled row to the form, with the label made the edit's buddy; both widgets are
// parented to the client area.
QLineEdit* addEdit(QFormLayout* form, QWidget* parent, const QString& name, const QString& caption)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    auto* label = new QLabel(caption, parent);
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

// The settings may be out of reach when the database is what failed: the dialog then starts empty.
QString storedSetting(const QString& key)
{
    // With no Data object, or when GetSetting throws anything, the key reads as an empty string.
    try {
        return Data ? Data->GetSetting(key, QString()) : QString();
    } catch (...) {
        return QString();
    }
}

// Without Data nothing is stored. Only a std::exception is caught and shown here; AskErrorContact
// still returns true after the message.
void storeContact(const TErrorReport& report)
{
    if (!Data)
        return;
    try {
        Data->SetSetting(QStringLiteral("Support.Name"), report.Username, 0);
        Data->SetSetting(QStringLiteral("Support.EMail"), report.UserEMail, 0);
        Data->SetSetting(QStringLiteral("Support.Phone"), report.UserPhone, 0);
        Data->SetSetting(QStringLiteral("Support.BestTime"), report.UserBestTime, 0);
    } catch (const std::exception& e) {
        // The report still goes with the contact data; only remembering it for next time failed.
        tsln::ui::showError(QStringLiteral("Your contact information could not be saved for next time:\n")
            + QString::fromUtf8(e.what()));
    }
}
} // namespace

TfrmErrorContact::TfrmErrorContact(QObject* AOwner)
    : TfrmBaseDialog(AOwner)
{
    setObjectName(QStringLiteral("frmErrorContact"));
    SetCaption(QStringLiteral("Software Error Report Contact Info"));
    QWidget* client = ClientArea();

    auto* form = new QFormLayout;
    edtName = addEdit(form, client, QStringLiteral("edtName"), QStringLiteral("Name"));
    edtEMail = addEdit(form, client, QStringLiteral("edtEMail"), QStringLiteral("EMail"));
    edtPhone = addEdit(form, client, QStringLiteral("edtPhone"), QStringLiteral("Phone"));

    rbgBestTime = new QGroupBox(QStringLiteral("Best Time to contact via Phone*"), client);
    rbgBestTime->setObjectName(QStringLiteral("rbgBestTime"));
    // The group holds the ids and keeps the buttons exclusive, so checkedId() is the chosen index,
    // or -1 while none is checked.
    m_bestTimes = new QButtonGroup(rbgBestTime);
    auto* items = new QVBoxLayout(rbgBestTime);
    // The count of 3 matches the three captions in BestTimeItems.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(BestTimeItems[i]), rbgBestTime);
        item->setObjectName(QStringLiteral("rbgBestTime%1").arg(i));
        m_bestTimes->addButton(item, i);
        items->addWidget(item);
    }

    edtComments = new QPlainTextEdit(client);
    edtComments->setObjectName(QStringLiteral("edtComments"));
    auto* comments = new QLabel(QStringLiteral("Comments"), client);
    comments->setBuddy(edtComments);

    lblTimeZone = new QLabel(QStringLiteral("*Central Time Zone."), client);
    lblTimeZone->setObjectName(QStringLiteral("lblTimeZone"));
    QPalette red = lblTimeZone->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblTimeZone->setPalette(red);

    // Only the memo has a stretch factor, so it takes all extra height when the dialog grows.
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(rbgBestTime);
    layout->addWidget(comments);
    layout->addWidget(edtComments, 1);
    layout->addWidget(lblTimeZone);
    resize(379, 277);
}

// The base FormCreate is not called. For example, a stored "Afternoon" becomes index 1 and checks
// the second radio item, while an empty setting gives -1 and leaves all three unchecked.
void TfrmErrorContact::FormCreate()
{
    edtName->setText(storedSetting(QStringLiteral("Support.Name")));
    edtEMail->setText(storedSetting(QStringLiteral("Support.EMail")));
    edtPhone->setText(storedSetting(QStringLiteral("Support.Phone")));
    SetBestTimeItemIndex(BestTimeIndex(storedSetting(QStringLiteral("Support.BestTime"))));
}

int TfrmErrorContact::BestTimeItemIndex() const
{
    return m_bestTimes->checkedId();
}

// While exclusivity is off, each button is checked exactly when its id equals Index, so -1 or any
// out-of-range value clears them all. Turning it back on keeps the user to one choice.
void TfrmErrorContact::SetBestTimeItemIndex(int Index)
{
    // An exclusive group cannot be emptied by unchecking its checked button.
    m_bestTimes->setExclusive(false);
    for (QAbstractButton* item : m_bestTimes->buttons())
        item->setChecked(m_bestTimes->id(item) == Index);
    m_bestTimes->setExclusive(true);
}

bool AskErrorContact(TErrorReport& Report)
{
    // The unique_ptr deletes the dialog on every return path, including the cancel path.
    std::unique_ptr<TfrmErrorContact> dialog(CreateForm<TfrmErrorContact>(qApp));
    if (!dialog->ExecuteWindow())
        return false;
    Report.Username = dialog->edtName->text();
    Report.UserEMail = dialog->edtEMail->text();
    Report.UserPhone = dialog->edtPhone->text();
    Report.UserBestTime = BestTimeName(dialog->BestTimeItemIndex());
    // Example: a memo holding "a\nb" is stored as "a\r\nb", the same CR LF line ends the report
    // text uses.
    Report.UserComments
        = dialog->edtComments->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Runs only after OK, once the report holds the new values.
    storeContact(Report);
    return true;
}
