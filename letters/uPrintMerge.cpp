/*
 * Merges a letter template with the rows of its data set into RTF bytes, while a small modal
 * status window shows each step. MergeLetter loads the template from its LETTER row; MergeDocument
 * takes a body directly. Both then open the data set, which must be an existing table or view
 * filtered by Where, and check the required fields. They then write the template to a temporary
 * file and run the RTF engine into memory. A global flag held by MergeRunning keeps a second merge
 * from starting while one runs. The engine is configured once, in the window's constructor.
 */
#include "letters/uPrintMerge.h"

#include "core/data/uData.h"
#include "letters/MergeDataSet.h"
#include "letters/PictureDecoder.h"
#include "merge/mgrtf.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/Statement.h"
#include "platform/ui/MessageBox.h"
#include "ui_PrintMerge.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryFile>

#include <stdexcept>

namespace
{

// Merges run one at a time: the engine's run and the window's steps are not re-entrant.
bool g_merging = false;

// A guard object: construction raises when a merge is already running and otherwise sets the flag,
// and destruction clears the flag on every exit, exceptions included. A guard that failed to
// construct leaves the running merge's flag alone.
class MergeRunning
{
public:
    MergeRunning()
    {
        if (g_merging)
            throw std::runtime_error("Another letter is being merged. Try again when it is done.");
        g_merging = true;
    }
    ~MergeRunning() { g_merging = false; }
    MergeRunning(const MergeRunning&) = delete;
    MergeRunning& operator=(const MergeRunning&) = delete;
};

// Blanks and control characters at both ends of the required-field text go.
QString trimmedControls(const QString& text)
{
    // Every character at or below a space counts, tabs and line breaks included. For example, "
    // A=B\r\n" becomes "A=B".
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) <= QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) <= QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// The stored name of a table or view of the database; empty when there is none of that name.
QString schemaName(tsln::db::Connection& connection, const QString& name)
{
    // Names match without regard to case, and the name is answered as stored: "letter" finds
    // "LETTER".
    tsln::db::Statement find(connection,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
                       "COLLATE NOCASE"));
    find.bind(1, name);
    return find.step() ? find.columnValue(0).toString() : QString();
}

std::unique_ptr<TfrmPrintMerge> showMergeWindow()
{
    // Shown without exec(): together with ApplicationModal, the window blocks other input while
    // the caller runs the merge steps.
    std::unique_ptr<TfrmPrintMerge> form(CreateForm<TfrmPrintMerge>());
    form->show();
    return form;
}

} // namespace

QStringList MergeDataSetSql(const QString& DataSetName, const QString& Where)
{
    QStringList sql { QStringLiteral("SELECT * FROM ") + tsln::db::quoteIdentifier(DataSetName) };
    // The template editor's test merges with the whole data set.
    const QString condition = Where == QLatin1String("TESTDATA") ? QString() : Where;
    if (!condition.isEmpty()) {
        // A condition containing WHERE anywhere, in any case, goes in as given. Otherwise " WHERE
        // " is put in front, so "USERBUREAUID=5" becomes " WHERE USERBUREAUID=5".
        if (condition.toUpper().contains(QLatin1String("WHERE")))
            sql << condition;
        else
            sql << QStringLiteral(" WHERE ") + condition;
    }
    return sql;
}

TfrmPrintMerge::TfrmPrintMerge(QObject* AOwner)
    : TfrmBase(AOwner)
    , RTFMerge(std::make_unique<mg::TMgRTF>())
    , RTFMergeUDF(std::make_shared<mg::TMgUDFList>())
    , ui(std::make_unique<Ui::frmPrintMerge>())
{
    ui->setupUi(this);
    lblStatus = ui->lblStatus;
    Progress = ui->Progress;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    // While a merge runs nothing else of the program takes input: no second Preview or Print.
    setWindowModality(Qt::ApplicationModal);
    resize(275, 130);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The connection may be missing at construction; LoadLetter and OpenDataSet set it before each
    // open.
    tsln::db::Connection* connection = Data ? Data->ConnectionOrNull() : nullptr;
    Letter = new tsln::db::Query(connection, this);
    Letter->SetName(QStringLiteral("Letter"));
    Letter->SetSQL({ QStringLiteral("SELECT * FROM LETTER WHERE LETTERID = :ID") });
    DataSet = new tsln::db::Query(connection, this);
    DataSet->SetName(QStringLiteral("DataSet"));
    DataSet->SetSQL({ QStringLiteral("SELECT * FROM PRINTUSERDISPUTE") });

    RTFMerge->SetOutFile("outfile.doc");
    RTFMerge->SetTrueValue("True");
    RTFMerge->SetFalseValue("False");
    // The ANSI character set: other word processors read the letters as code page 1252.
    RTFMerge->SetCharset(0);
    RTFMerge->SetLang(0);
    RTFMerge->SetOptions({ mg::TMgRTFOption::eoGraphicsBinary, mg::TMgRTFOption::eoClearMissedFields,
        mg::TMgRTFOption::eoDotAsColon });
    RTFMerge->SetDisableControls(true);
    RTFMerge->SetPictureDecoder(std::make_shared<tsln::letters::PictureDecoder>());
    // Templates can call this function as IsEmpty; RTFMergeUDFFunctions0Calculate computes its
    // value.
    RTFMergeUDF->AddFunction(
        "IsEmpty", 1, 1, mg::TMgUDFResultType::udfrTMgReportVariable, &RTFMergeUDFFunctions0Calculate);
    RTFMerge->SetUDFList(RTFMergeUDF);
}

TfrmPrintMerge::~TfrmPrintMerge() = default;

bool TfrmPrintMerge::ExecuteWindow()
{
    exec();
    return true;
}

void TfrmPrintMerge::SetStatus(const QString& Text)
{
    lblStatus->setText(Text);
    // Each status step moves the bar on by one.
    Progress->setValue(Progress->value() + 1);
    emit statusChanged(Text);
    // The window repaints; clicks and keys wait until the merge is done.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmPrintMerge::LoadLetter()
{
    Letter->SetConnection(&Data->DatabaseConnection());
    Letter->ParamByName(QStringLiteral("ID"))->SetAsInteger(LetterId);
    Letter->Open();
    DataSetName = Letter->FieldByName(QStringLiteral("DataSet"))->AsString();
    Title = Letter->FieldByName(QStringLiteral("Title"))->AsString();
    Body = Letter->FieldByName(QStringLiteral("Body"))->AsBytes();
    const QString required
        = trimmedControls(Letter->FieldByName(QStringLiteral("RequiredFields"))->AsString());
    RequiredFields.clear();
    // An empty text would split into one empty line, so it gives no required fields instead. A
    // trailing \r is chopped, so text saved with CRLF line ends gives the same lines.
    if (!required.isEmpty()) {
        for (QString line : required.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            RequiredFields << line;
        }
    }
    Letter->Close();
}

void TfrmPrintMerge::OpenDataSet()
{
    tsln::db::Connection& connection = Data->DatabaseConnection();
    // The name comes from a LETTER row: only a table or view of the database may follow FROM.
    const QString name = schemaName(connection, DataSetName);
    if (name.isEmpty())
        throw std::runtime_error(
            QStringLiteral("The letter's data set \"%1\" is neither a table nor a view of the database.")
                .arg(DataSetName)
                .toStdString());
    DataSet->SetConnection(&connection);
    DataSet->SetSQL(MergeDataSetSql(name, Where));
    DataSet->Open();
}

QStringList MissingRequiredFields(const QStringList& RequiredFields, tsln::db::Query& DataSet)
{
    QStringList missing;
    for (const QString& line : RequiredFields) {
        // The line "CLIENTNAME = Client name" gives the name CLIENTNAME and the description
        // "Client name". A line with no '=' gives an empty description.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = (equals < 0 ? line : line.left(equals)).trimmed();
        const QString description = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
        const tsln::db::Field* field = DataSet.FindField(name);
        // A name the data set does not have is never reported. Only a field that exists and whose
        // text is blank on the current row counts as missing.
        if (field && field->AsString().trimmed().isEmpty())
            missing << description;
    }
    return missing;
}

bool TfrmPrintMerge::CheckRequired()
{
    const QStringList fields = MissingRequiredFields(RequiredFields, *DataSet);
    if (fields.isEmpty())
        return true;
    QString missing;
    for (const QString& description : fields)
        missing += QStringLiteral("\r\n") + description;
    // The status window is set to stay on top of other windows, so it is hidden before the warning
    // appears.
    hide();
    tsln::ui::showWarning(Title + QStringLiteral(" for ") + RcpName
        + QStringLiteral(" cannot be completed due to the following missing information:") + missing);
    return false;
}

void TfrmPrintMerge::DoMerge()
{
    SetStatus(QStringLiteral("Saving Temp"));
    // The engine reads its template from a file: a file of this merge alone, removed on the way out.
    QTemporaryFile templateFile(QDir::tempPath() + QStringLiteral("/tslnXXXXXX.rtf"));
    if (!templateFile.open())
        throw std::runtime_error(QStringLiteral("The letter could not be prepared: %1")
                                     .arg(templateFile.errorString())
                                     .toStdString());
    // A short write or a failed flush would leave the engine reading an incomplete template, so
    // either one raises.
    if (templateFile.write(Body) != Body.size() || !templateFile.flush())
        throw std::runtime_error(QStringLiteral("The letter could not be prepared: %1")
                                     .arg(templateFile.errorString())
                                     .toStdString());
    // The engine takes the path as a std::string, so the path is encoded in the local file-name
    // encoding.
    RTFMerge->SetInFile(QFile::encodeName(templateFile.fileName()).toStdString());

    SetStatus(QStringLiteral("Merging Now!!!!"));
    // The adapter wraps the open DataSet and lives until the engine has finished writing to the
    // stream.
    tsln::letters::MergeDataSet data(*DataSet);
    mg::MemoryStream stream;
    RTFMerge->ExecuteToStream({ &data }, stream);

    SetStatus(QStringLiteral("Loading "));
    // Body now holds the merged result, which the callers copy out.
    Body = QByteArray::fromStdString(stream.data());
}

void TfrmPrintMerge::RTFMergeUDFFunctions0Calculate(
    mg::TMgEvalContext&, const std::vector<mg::TMgArg>& Args, int ArgCount, mg::TMgArg& Result)
{
    bool empty = false;
    // With no argument, or with one that is neither a field nor a variable, the answer is false.
    if (ArgCount > 0 && Args[0].IsField())
        empty = Args[0].Field->AsString().empty();
    else if (ArgCount > 0 && Args[0].IsVariable())
        empty = Args[0].Variable->GetAsString().empty();
    // Nothing is written when the engine supplies no result variable.
    if (Result.Variable)
        Result.Variable->SetAsBoolean(empty);
}

void MergeLetter(int LetterId, const QString& Where, const QString& RcpName, QByteArray& Merged)
{
    // Merged is cleared first, so it stays empty when a step raises or a required field is blank.
    Merged.clear();
    // The guard is taken before the window opens, so a refused merge shows no window.
    MergeRunning running;
    const auto form = showMergeWindow();
    form->RcpName = RcpName;
    form->LetterId = LetterId;
    form->Where = Where;
    form->SetStatus(QStringLiteral("Opening Letter"));
    form->LoadLetter();
    form->SetStatus(QStringLiteral("Opening Dataset"));
    form->OpenDataSet();
    // When a required field is blank, the warning has already been shown and Merged stays empty.
    if (form->CheckRequired()) {
        form->SetStatus(QStringLiteral("Merging Letter"));
        form->DoMerge();
        form->SetStatus(QStringLiteral("Merging Complete"));
        Merged = form->Body;
    }
}

void MergeDocument(const QByteArray& Body, const QString& DataSet, const QString& Where, QByteArray& Merged,
    const QString& RcpName)
{
    Merged.clear();
    MergeRunning running;
    const auto form = showMergeWindow();
    form->RcpName = RcpName;
    form->SetStatus(QStringLiteral("Copying Doc"));
    // The body comes from the caller, so no LETTER row is read for this merge.
    form->Body = Body;
    form->DataSetName = DataSet;
    form->Where = Where;
    form->SetStatus(QStringLiteral("Opening Dataset"));
    form->OpenDataSet();
    if (form->CheckRequired()) {
        form->SetStatus(QStringLiteral("Merging Letter"));
        form->DoMerge();
        form->SetStatus(QStringLiteral("Merge Complete"));
        Merged = form->Body;
    }
}
