#pragma once

// What the shipped-letter tests need: a letter's view opened as the letter merge opens it, and
// one engine run configured as the letter merge configures it but keeping missed fields visible.

#include "letters/MergeDataSet.h"
#include "platform/db/Query.h"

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

// A letter's view narrowed by a condition as the letter merge narrows it, open, with the engine's
// view of its rows.
struct ViewRows {
    ViewRows(db::Connection& connection, const QString& dataSet, const QString& condition);
    db::Query query;
    std::unique_ptr<letters::MergeDataSet> data;
};
std::unique_ptr<ViewRows> copyViewRows(
    db::Connection& connection, const QString& dataSet, const QString& condition);

// Merges a template with one data set (alias a) as the letter merge does: True/False texts, the
// dot read as the field separator, binary pictures, the IsEmpty function and letters that
// declare the ANSI character set; but a missed field stays in the letter, so a test sees it.
// Engine errors are thrown. The engine's work file goes to workFolder.
QByteArray mergeTemplate(const QByteArray& body, mg::TMgDataSet& data, const QString& workFolder);

} // namespace tsln::test
