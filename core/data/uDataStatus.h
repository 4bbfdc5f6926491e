#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace tsln::db
{
class Connection;
}

// The status a dispute that is neither on hold nor resolved has on Today by its due date, by the
// same rule as the sweep: the due date is compared with today at midnight, so a due date with a
// time of day counts from the next day; three days past it, the dispute is over due. A null due
// date is on track.
int StatusByDueDate(const QDateTime& DateDue, const QDate& Today);

// The status sweep's database work, on a connection of its own so that it can run on a worker
// thread beside the window's connection.
class TDataStatus
{
public:
    // Opens the existing database file; a missing or unreadable file raises.
    explicit TDataStatus(const QString& DatabaseFile);
    ~TDataStatus();

    tsln::db::Connection& DatabaseConnection() const { return *m_connection; }

    // Brings the status of every user's disputes up to date with Today, in one transaction:
    // holds that have ended are on track again, then disputes neither on hold nor resolved become
    // due or over due by their due dates.
    void SweepStatuses(const QDate& Today);

private:
    std::unique_ptr<tsln::db::Connection> m_connection;
};

// The sweep's statements in the order it runs them (named parameters: TODAY and day bounds),
// then the count's (USERID); the index tests look at their query plans.
QStringList StatusStatements();

// Lines STATUSTITLE=count of the user's due and over-due disputes; empty for user 0.
QStringList CountDisputeStatus(tsln::db::Connection& Connection, int UserId);

// Sweeps on a connection of its own to DatabaseFile (Today invalid: the current date), then counts.
QStringList GetDisputeStatus(const QString& DatabaseFile, int UserId, const QDate& Today = QDate());

// The status bar text of the counts: "3 Due and 1 Over Due", Due always first; the default text
// when there is neither.
QString StatusTextOf(const QStringList& Counts);
inline const QString DefaultStatusText = QStringLiteral("Credit Improvement Center");

// The text for a user without sweeping again (the main window calls it when the user changes).
QString RecountStatusText(tsln::db::Connection& Connection, int UserId);
