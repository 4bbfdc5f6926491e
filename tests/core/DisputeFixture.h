#pragma once

#include "core/data/Clock.h"
#include "core/data/uData.h"
#include "core/data/uTSLNObjects.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tsln::db
{
class Connection;
}

namespace tsln::test
{

// A dispute row as the fixture inserts it; dates are stored texts ("" = NULL).
struct DisputeRow {
    bool mail = false; // the dispute's bureau is written to by mail
    int queue = 1;
    int status = 1;
    int resolved = 1;
    QString dateDue = {};
    QString dateHoldDue = {};
    QString dateComplete = {};
    QString dateEntered = QStringLiteral("2025-11-03 09:15:00");
    QString acctName = QStringLiteral("First Card Services");
    int userId = 0; // 0: the fixture's user
};

// The stored queue fields of a dispute; dates as stored text, "" for NULL.
struct StoredDispute {
    int queue = 0;
    int status = 0;
    int resolved = 0;
    QString dateDue;
    QString dateHoldDue;
    QString dateComplete;

    bool operator==(const StoredDispute&) const = default;
};
void PrintTo(const StoredDispute& row, std::ostream* os);

// A fresh database per test built by the schema loader, a connected data module, one user with
// a bureau written to by mail and one that is not, a fixed clock, and scripted message answers.
class DisputeDatabase : public ::testing::Test
{
protected:
    static const QDateTime Now; // the clock of the dispute moves

    void SetUp() override;
    void TearDown() override;

    QString databaseFile() const { return m_temp.file(QStringLiteral("TSLN.db")); }
    tsln::db::Connection& connection() const;
    int userId() const { return m_userId; }

    int addDispute(const DisputeRow& row);
    // The dispute as the queue screen loads it.
    std::unique_ptr<TDispute> loadDispute(int id) const;
    StoredDispute stored(int id) const;
    QStringList historyTitles(int id) const;
    // Every write to the dispute table fails from now on, as a locked or broken file would.
    void failDisputeWrites() const;
    void allowDisputeWrites() const;
    // Runs SQL on the data module's connection.
    void exec(const QString& sql) const;
    QVariant scalar(const QString& sql) const;

    // Answers for the coming message boxes (questions); an unexpected box answers Cancel/OK.
    void answer(const std::vector<tsln::ui::Answer>& answers);
    QStringList shownTexts() const;
    void forgetShown() { m_shown.clear(); }

private:
    TempFolder m_temp;
    std::unique_ptr<TData> m_data;
    int m_userId = 0;
    int m_mailBureau = 0;
    int m_handBureau = 0;
    std::deque<tsln::ui::Answer> m_answers;
    QList<tsln::ui::ShownMessage> m_shown;
};

// The stored text of a date-time ("" for an invalid one).
QString storedText(const QDateTime& value);

} // namespace tsln::test
