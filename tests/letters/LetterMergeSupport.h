#pragma once

// What the letter tests need until the letter merge can be driven from them: the rows of a
// letter's view copied into the engine's in-memory data set, and one engine run configured as
// the letter merge configures it.

#include "merge/mgmemdataset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace tsln::db
{
class Connection;
}

namespace tsln::test
{

struct ShippedLetter {
    int id = 0;
    QString title;
    QString dataSet;
    QString requiredFields;
    QByteArray body;
};

ShippedLetter loadLetter(db::Connection& connection, int letterId);

// The rows of "SELECT * FROM dataSet", narrowed by the condition as the letter merge narrows it
// (" WHERE " is put in front of a condition that has none), with the view's field types. Text
// reaches the engine as UTF-8, the form database text has.
std::unique_ptr<mg::TMgMemDataSet> copyViewRows(
    db::Connection& connection, const QString& dataSet, const QString& condition);

// Merges a template with one data set (alias a) as the letter merge does: True/False texts, the
// dot read as the field separator, binary pictures, the IsEmpty function and letters that
// declare the ANSI character set; but a missed field stays in the letter, so a test sees it.
// Engine errors are thrown. The engine's work file goes to workFolder.
QByteArray mergeTemplate(const QByteArray& body, mg::TMgDataSet& data, const QString& workFolder);

// The descriptions the letter merge lists as missing: every REQUIREDFIELDS line whose column is
// empty after trimming on the first row, in the list's order (a column the data set lacks is
// skipped).
QStringList missingRequired(const QString& requiredFields, mg::TMgDataSet& data);

} // namespace tsln::test
