/*
 * Loads a stored letter row, opens a letter's view with the merge's own SQL and wraps it as an
 * engine data set, and runs the RTF engine once over a template body. The body goes to a work file
 * in the given folder, because the engine reads its template by file name. The merged result comes
 * back as bytes from a memory stream. ViewRows keeps the query and the data set built over it
 * together; data is declared after query, so it is destroyed first.
 */
#include "tests/letters/LetterMergeSupport.h"

#include "letters/uPrintMerge.h"
#include "merge/mgbytestream.h"
#include "merge/mgfunc.h"
#include "merge/mgrtf.h"
#include "merge/run/mgvars.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <stdexcept>

namespace tsln::test
{

ShippedLetter loadLetter(db::Connection& connection, int letterId)
{
    // The id is formatted into the SQL text, not bound. An id with no row throws runtime_error
    // with the id in its message.
    db::Query query(&connection);
    query.SetSQL({ QStringLiteral("SELECT * FROM LETTER WHERE LETTERID = %1").arg(letterId) });
    query.Open();
    if (query.IsEmpty())
        throw std::runtime_error("no letter " + std::to_string(letterId));
    ShippedLetter letter;
    letter.id = letterId;
    letter.title = query.FieldByName(QStringLiteral("TITLE"))->AsString();
    letter.dataSet = query.FieldByName(QStringLiteral("DATASET"))->AsString();
    letter.requiredFields = query.FieldByName(QStringLiteral("REQUIREDFIELDS"))->AsString();
    letter.body = query.FieldByName(QStringLiteral("BODY"))->AsBytes();
    return letter;
}

ViewRows::ViewRows(db::Connection& connection, const QString& dataSet, const QString& condition)
    : query(&connection)
{
    query.SetName(dataSet);
    query.SetSQL(MergeDataSetSql(dataSet, condition));
    query.Open();
    // Built only after Open, so the engine's view is made over the opened query and its columns.
    data = std::make_unique<letters::MergeDataSet>(query);
}

std::unique_ptr<ViewRows> copyViewRows(
    db::Connection& connection, const QString& dataSet, const QString& condition)
{
    return std::make_unique<ViewRows>(connection, dataSet, condition);
}

QByteArray mergeTemplate(const QByteArray& body, mg::TMgDataSet& data, const QString& workFolder)
{
    const QString templateFile = QDir(workFolder).filePath(QStringLiteral("tslntemp.rtf"));
    QFile file(templateFile);
    // A short write fails just as a failed open does. The file name is fixed, so two runs in the
    // same folder use the same work file.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        throw std::runtime_error("cannot write the template");
    file.close();

    auto functions = std::make_shared<mg::TMgUDFList>();
    // The function answers True when the field's or variable's text holds only spaces, tabs, CR or
    // LF, so "" and " \r\n" are both empty. It answers False for an argument of any other kind.
    functions->AddFunction("IsEmpty", 1, 1, mg::TMgUDFResultType::udfrTMgReportVariable,
        [](mg::TMgEvalContext&, const mg::TMgUDFArgs& args, int, mg::TMgArg& result) {
            std::string text;
            if (args[0].IsField())
                text = args[0].Field->AsString();
            else if (args[0].IsVariable())
                text = args[0].Variable->GetAsString();
            else {
                result.Variable->SetAsBoolean(false);
                return;
            }
            result.Variable->SetAsBoolean(text.find_first_not_of(" \t\r\n") == std::string::npos);
        });

    mg::TMgRTF rtf;
    rtf.SetInFile(templateFile.toStdString());
    rtf.SetTrueValue("True");
    rtf.SetFalseValue("False");
    rtf.SetUDFList(functions);
    rtf.SetCharset(0);
    rtf.SetLang(0);
    rtf.SetOptions({ mg::TMgRTFOption::eoGraphicsBinary, mg::TMgRTFOption::eoDotAsColon });
    mg::MemoryStream out;
    rtf.ExecuteToStream({ &data }, out);
    // The work file is removed once ExecuteToStream returns. The result is read from the memory
    // stream, not from the file.
    QFile::remove(templateFile);
    return QByteArray::fromStdString(out.data());
}

} // namespace tsln::test
