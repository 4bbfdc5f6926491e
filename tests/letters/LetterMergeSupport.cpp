#include "tests/letters/LetterMergeSupport.h"

#include "merge/mgbytestream.h"
#include "merge/mgfunc.h"
#include "merge/mgrtf.h"
#include "merge/mgvars.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <stdexcept>

namespace tsln::test
{

namespace
{

mg::TMgFieldType engineType(db::FieldType type)
{
    switch (type) {
    case db::FieldType::String:
        return mg::TMgFieldType::ftString;
    case db::FieldType::Memo:
        return mg::TMgFieldType::ftMemo;
    case db::FieldType::Integer:
        return mg::TMgFieldType::ftInteger;
    case db::FieldType::Float:
        return mg::TMgFieldType::ftFloat;
    case db::FieldType::Currency:
        return mg::TMgFieldType::ftCurrency;
    case db::FieldType::Boolean:
        return mg::TMgFieldType::ftBoolean;
    case db::FieldType::Date:
        return mg::TMgFieldType::ftDate;
    case db::FieldType::DateTime:
        return mg::TMgFieldType::ftDateTime;
    case db::FieldType::Bytes:
        return mg::TMgFieldType::ftBlob;
    case db::FieldType::Unknown:
        break;
    }
    return mg::TMgFieldType::ftString;
}

// Days since 30 December 1899, the fraction the time of day.
double engineDate(const QDateTime& value)
{
    return QDate(1899, 12, 30).daysTo(value.date()) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

mg::TMgMemCell engineCell(const db::Field& field)
{
    if (field.IsNull())
        return std::nullopt;
    switch (field.DataType()) {
    case db::FieldType::Integer:
        return mg::TMgMemValue(static_cast<int64_t>(field.AsInteger()));
    case db::FieldType::Float:
    case db::FieldType::Currency:
        return mg::TMgMemValue(field.AsFloat());
    case db::FieldType::Boolean:
        return mg::TMgMemValue(field.AsBoolean());
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return mg::TMgMemValue(engineDate(field.AsDateTime()));
    case db::FieldType::Bytes:
        return mg::TMgMemValue(field.AsBytes().toStdString());
    default:
        return mg::TMgMemValue(field.AsString().toUtf8().toStdString());
    }
}

} // namespace

ShippedLetter loadLetter(db::Connection& connection, int letterId)
{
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

std::unique_ptr<mg::TMgMemDataSet> copyViewRows(
    db::Connection& connection, const QString& dataSet, const QString& condition)
{
    db::Query query(&connection);
    QStringList sql { QStringLiteral("SELECT * FROM ") + dataSet };
    if (!condition.isEmpty())
        sql << (condition.toUpper().contains(QLatin1String("WHERE")) ? condition
                                                                     : QStringLiteral(" WHERE ") + condition);
    query.SetSQL(sql);
    query.Open();

    std::vector<mg::TMgMemDataSet::Column> columns;
    for (int i = 0; i < query.FieldCount(); ++i)
        columns.push_back(
            { query.Fields(i)->FieldName().toStdString(), engineType(query.Fields(i)->DataType()) });
    auto copy = std::make_unique<mg::TMgMemDataSet>(dataSet.toStdString(), columns);
    for (query.First(); !query.Eof(); query.Next()) {
        std::vector<mg::TMgMemCell> row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row.push_back(engineCell(*query.Fields(i)));
        copy->AppendRow(std::move(row));
    }
    copy->First();
    return copy;
}

QByteArray mergeTemplate(const QByteArray& body, mg::TMgDataSet& data, const QString& workFolder)
{
    const QString templateFile = QDir(workFolder).filePath(QStringLiteral("tslntemp.rtf"));
    QFile file(templateFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        throw std::runtime_error("cannot write the template");
    file.close();

    auto functions = std::make_shared<mg::TMgUDFList>();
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
    QFile::remove(templateFile);
    return QByteArray::fromStdString(out.data());
}

QStringList missingRequired(const QString& requiredFields, mg::TMgDataSet& data)
{
    QStringList missing;
    data.First();
    for (const QString& line : requiredFields.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = line.left(equals).trimmed();
        mg::TMgField* field = data.FindField(name.toStdString());
        if (field == nullptr)
            continue;
        const bool empty = data.IsEmpty() || QString::fromUtf8(field->AsString()).trimmed().isEmpty();
        if (empty)
            missing << line.mid(equals + 1).trimmed();
    }
    return missing;
}

} // namespace tsln::test
