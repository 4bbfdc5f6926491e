/*
 * Shows the error dialog and sends its report. showErrorDialog is registered as the program's
 * error dialog opener. It fills a TfrmError with the message, time and location and runs it
 * modally, and ErrorDialogBusy keeps a second dialog from opening while one is being built or is
 * open. Pressing Send runs btnOKClick, which builds a TErrorReport, optionally asks for contact
 * data, stores the report once in ERRORLOG, sends it to the web service, and marks the row as
 * submitted only after the service has taken it. The helpers format the time, end every memo line
 * with CR LF and blank out quoted values before the text leaves.
 */
#include "core/service/uError.h"

#include "core/data/Clock.h"
#include "core/data/Config.h"
#include "core/service/Webservices.h"
#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/service/uErrorContact.h"
#include "core/data/uMy.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <array>
#include <exception>

namespace
{
// The position in this array is the index used by BestTimeIndex and BestTimeName, so 0 to 2 stand
// for these names in this order.
const std::array<const char*, 3> BestTimes = { "Morning", "Afternoon", "Evening" };
// Report text uses CR LF line ends, while the memo uses LF.
const QString CrLf = QStringLiteral("\r\n");

// True from the moment an error dialog is being built until it is freed: an error raised
// meanwhile (while building it, or by anything the open dialog runs) gets a plain box, so the
// dialog never opens itself again.
bool ErrorDialogBusy = false;

// Sets the flag for its lifetime and clears it on every exit, including an exception thrown out of
// the dialog. It does not nest, but showErrorDialog returns before creating one while the flag is
// set.
class BusyScope
{
public:
    BusyScope() { ErrorDialogBusy = true; }
    ~BusyScope() { ErrorDialogBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

QWidget* buildHeader(QWidget* parent)
{
    auto* header = new QFrame(parent);
    header->setObjectName(QStringLiteral("pnlHeader"));
    header->setFixedHeight(69);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(palette);

    auto* product = new QLabel(QStringLiteral("Tessaline"), header);
    product->setObjectName(QStringLiteral("lblProduct"));
    product->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont productFont;
    // The second family is used where the first is not installed.
    productFont.setFamilies({ QStringLiteral("High Tower Text"), QStringLiteral("Liberation Serif") });
    productFont.setPixelSize(27);
    productFont.setItalic(true);
    product->setFont(productFont);

    auto* appreciate = new QLabel(QStringLiteral("We'd appreciate your help"), header);
    appreciate->setObjectName(QStringLiteral("lblAppreciate"));
    QFont appreciateFont;
    appreciateFont.setFamilies({ QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif") });
    appreciateFont.setPixelSize(15);
    appreciate->setFont(appreciateFont);

    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(0);
    layout->addWidget(product);
    layout->addWidget(appreciate);
    return header;
}

QFrame* bottomLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Answers false without showing anything when a dialog is already being built or is open.
bool showErrorDialog(const QDateTime& time, const QString& message, const QString& location)
{
    if (ErrorDialogBusy)
        return false;
    BusyScope busy;
    // busy is declared first, so it is destroyed last: the flag stays set while the dialog is
    // being freed.
    std::unique_ptr<TfrmError> dialog(CreateForm<TfrmError>(qApp));
    dialog->ErrorTime = time;
    dialog->lblLocation->setText(location);
    QString text = message;
    // The message arrives with CR LF line ends; MemoLinesText restores them when the report is
    // built.
    text.replace(CrLf, QStringLiteral("\n"));
    dialog->mErrorText->setPlainText(text);
    dialog->ExecuteWindow();
    return true;
}

// Registered when this unit is linked into the program: every program that can show the dialog.
[[maybe_unused]] const bool ErrorDialogRegistered = (SetErrorDialogOpener(showErrorDialog), true);

// Any failure, a SoapError or anything else, becomes false; the service's result code is ignored.
bool sendReport(const TErrorReport& report)
{
    try {
        // Only the address is set: the default time-out and namespace apply, and with no network
        // manager given, the call makes its own.
        GetServiceSoap(ServiceAccess { WebServiceURL })->Product_ReportError(report);
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

TfrmError::TfrmError(QObject* AOwner)
    : TfrmBaseDialog(AOwner)
{
    setObjectName(QStringLiteral("frmError"));
    SetCaption(QStringLiteral("An Error has occured"));

    QWidget* client = ClientArea();
    mErrorText = new QPlainTextEdit(client);
    mErrorText->setObjectName(QStringLiteral("mErrorText"));
    mErrorText->setFrameShape(QFrame::NoFrame);
    QPalette memoPalette = mErrorText->palette();
    // The memo takes the button colour as its background, so it reads as part of the panel rather
    // than as an edit box.
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    mErrorText->setPalette(memoPalette);
    mErrorText->setAccessibleName(QStringLiteral("Error message"));

    lblLocation = new QLabel(client);
    lblLocation->setObjectName(QStringLiteral("lblLocation"));
    // Plain text, so a location containing markup is shown as written.
    lblLocation->setTextFormat(Qt::PlainText);

    chkbxContatMe = new QCheckBox(QStringLiteral("Please Contact me about this error"), client);
    chkbxContatMe->setObjectName(QStringLiteral("chkbxContatMe"));

    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildHeader(client));
    layout->addWidget(bottomLine(client));
    layout->addWidget(mErrorText, 1);
    layout->addWidget(lblLocation);
    layout->addWidget(chkbxContatMe);

    btnOK->setText(QStringLiteral("Send"));
    btnCancel->setText(QStringLiteral("Don't Send"));
    // Clicking Send now runs btnOKClick instead of closing the dialog at once.
    ReplaceOKAction(this, [this] { btnOKClick(); });
    resize(394, 206);
}

void TfrmError::FormCreate()
{
    // -1 means not stored yet. btnOKClick stores the report only while it is -1, so pressing Send
    // again after a failed send reuses the same row.
    ErrorLogId = -1;
}

QString TfrmError::ReportText() const
{
    QString version;
    // Without My the version stays empty and the line reads just "AppVer=".
    if (My)
        My->GetFileVersion(version);
    // The memo text already ends in CR LF, so the extra CrLf leaves a blank line before the
    // location, as in "AppVer=1.2\r\nmsg\r\n\r\nloc".
    return QStringLiteral("AppVer=") + version + CrLf + WithoutQuotedValues(MemoLinesText(mErrorText)) + CrLf
           + lblLocation->text();
}

QString WithoutQuotedValues(const QString& Text)
{
    // A quote that opens a value follows no letter or digit, and one that closes it is followed by
    // none: the apostrophes of "Don't" or "users'" are left alone.
    static const QRegularExpression quoted(QStringLiteral(R"((?<![\w'"])(['"])[^\r\n]*?\1(?![\w'"]))"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString result = Text;
    // The quotes are kept and only the value is replaced: Table "ORDERS" missing becomes Table
    // "..." missing, and Can't open 'x.db' becomes Can't open '...'.
    result.replace(quoted, QStringLiteral("\\1...\\1"));
    return result;
}

void TfrmError::btnOKClick()
{
    TErrorReport report;
    if (chkbxContatMe->isChecked())
        AskErrorContact(report); // cancelled: the report goes without contact data
    report.Report = ReportText();
    report.UserTime = ErrorTimeText(ErrorTime);
    // Every report sent from this dialog has severity 1.
    report.Severity = 1;
    if (ErrorLogId == -1)
        ErrorLogId = StoreErrorReport(report);

    // Only the service call decides whether the user is told the report failed: a report that
    // reached the service must not be sent again because the local bookkeeping broke.
    if (!sendReport(report)) {
        // The dialog stays open, so the user can press Send again or give up.
        tsln::ui::showError(SubmitFailedMessage(), this);
        return;
    }
    // When storing failed, there is no row to mark, but the report still counts as sent.
    if (ErrorLogId != -1) {
        try {
            MarkErrorReportSent(ErrorLogId);
        } catch (const std::exception& e) {
            tsln::ui::showError(
                QStringLiteral("The error report was sent, but it could not be marked as sent "
                               "in the database:\n")
                    + QString::fromUtf8(e.what()),
                this);
        }
    }
    // Closes the dialog only after a successful send.
    accept();
}

int StoreErrorReport(const TErrorReport& Report)
{
    try {
        // A scratch query of its own: the shared one may belong to the code that just failed.
        const std::unique_ptr<tsln::db::Query> query = NewTempQuery();
        // No row has the id -1, so this opens an empty result only to append one row with the
        // table's fields.
        query->SetSQL({ QStringLiteral("SELECT * FROM ERRORLOG WHERE ERRORLOGID=-1") });
        query->Open();
        query->Append();
        query->FieldByName(QStringLiteral("USERTIME"))->SetAsString(Report.UserTime);
        query->FieldByName(QStringLiteral("USERCOMMENTS"))->SetAsString(Report.UserComments);
        query->FieldByName(QStringLiteral("REPORT"))->SetAsString(Report.Report);
        query->Post();
        // The id is read after Post; any failure on the way gives -1 instead.
        return int(query->FieldByName(QStringLiteral("ERRORLOGID"))->AsInteger());
    } catch (...) {
        return -1;
    }
}

void MarkErrorReportSent(int ErrorLogId)
{
    // Unlike StoreErrorReport this throws on failure, and btnOKClick catches it.
    const std::unique_ptr<tsln::db::Query> query = NewTempQuery();
    query->SetSQL(
        { QStringLiteral("UPDATE ERRORLOG SET SUBMITTED = 1, SUBMITTIME = datetime('now','localtime') "
                         "WHERE ERRORLOGID = :ERRORLOGID") });
    query->ParamByName(QStringLiteral("ERRORLOGID"))->SetAsInteger(ErrorLogId);
    query->ExecSQL();
}

int BestTimeIndex(const QString& Name)
{
    // Exact, case-sensitive match; an unknown name gives -1.
    for (int i = 0; i < int(BestTimes.size()); ++i) {
        if (Name == QLatin1String(BestTimes[size_t(i)]))
            return i;
    }
    return -1;
}

QString BestTimeName(int Index)
{
    // An index outside 0 to 2 gives an empty string.
    if (Index < 0 || Index >= int(BestTimes.size()))
        return QString();
    return QString::fromLatin1(BestTimes[size_t(Index)]);
}

QString ErrorTimeText(const QDateTime& Time)
{
    // US English is fixed whatever the user's locale, so the month comes first and the hour is
    // 12-hour with AM or PM.
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toString(Time, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

QString MemoLinesText(const QPlainTextEdit* Memo)
{
    const QString text = Memo->toPlainText();
    // An empty memo gives an empty string, not a lone CR LF.
    if (text.isEmpty())
        return QString();
    QString lines;
    // Every line gets CR LF, the last one too: "a\nb" becomes "a\r\nb\r\n".
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines += line + CrLf;
    return lines;
}

QString SubmitFailedMessage()
{
    return QStringLiteral(
               "An error occurred attempting to submit your support issue. Please ensure that you are "
               "online, if the problem persists, please send an email to ")
        + QString::fromLatin1(config::SupportEMail);
}

void ReplaceOKAction(TfrmBaseDialog* Dialog, std::function<void()> Handler)
{
    // When the OK button sits in a button box, its accepted signal no longer closes the dialog.
    // The handler, wrapped in tsln::ui::guarded, then runs on each click.
    if (auto* box = qobject_cast<QDialogButtonBox*>(Dialog->btnOK->parentWidget()))
        QObject::disconnect(box, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    QObject::connect(Dialog->btnOK, &QPushButton::clicked, Dialog,
        [Handler = std::move(Handler)] { tsln::ui::guarded(Handler); });
}
