#pragma once

#include "core/data/ErrorReporting.h"
#include "core/forms/uBaseDialog.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
struct TErrorReport;

// Offers to send an error report: stored in ERRORLOG and sent to the service by "Send".
class TfrmError : public TfrmBaseDialog
{
    Q_OBJECT
public:
    explicit TfrmError(QObject* AOwner = nullptr);

    // Builds nothing from the hint file: the error dialog must open whatever state the program
    // folder is in.
    void FormCreate() override;

    // "Send": stores the report once, sends it, and closes the dialog when the service took it.
    void btnOKClick();
    // "AppVer=<version>" CR LF, the memo's lines each followed by CR LF, CR LF, the location. Values
    // in quotes (often what the user typed) are left out: the memo shows them, the report does not.
    QString ReportText() const;

    QPlainTextEdit* mErrorText = nullptr;
    QLabel* lblLocation = nullptr;
    QCheckBox* chkbxContatMe = nullptr;

    int ErrorLogId = -1; // the ERRORLOG row of this report; -1 until stored
    QDateTime ErrorTime; // when the error was shown; the report's UserTime
};

// The text with every quoted value ('13/45/1980', "Smith") replaced by three dots in its quotes.
QString WithoutQuotedValues(const QString& Text);

// Appends the report's ERRORLOG row; its key, or -1 when it could not be stored.
int StoreErrorReport(const TErrorReport& Report);
// Marks the row as sent with the database's current time; raises when the database fails.
void MarkErrorReportSent(int ErrorLogId);

// The best times to call, both ways: "Morning", "Afternoon", "Evening"; -1 / "" for none.
int BestTimeIndex(const QString& Name);
QString BestTimeName(int Index);

// Shared by the dialogs that talk to support.

// A time as the report's UserTime: the US short date, a blank and the long time.
QString ErrorTimeText(const QDateTime& Time);
// A memo's lines, each followed by CR LF; an empty memo has no lines.
QString MemoLinesText(const QPlainTextEdit* Memo);
// What the user is told when the service could not be reached.
QString SubmitFailedMessage();
// Makes OK run the handler instead of closing the dialog; the handler closes it when it is done.
void ReplaceOKAction(TfrmBaseDialog* Dialog, std::function<void()> Handler);
