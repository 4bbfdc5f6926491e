/*
 * Advances dispute item statuses by date and counts what is due for one user. SweepStatuses runs
 * three updates in one transaction, in a fixed order: expired holds go back to status 1, then
 * items due by today's midnight become 2, then items due three or more days earlier become 3. The
 * later update overwrites the earlier one, so an item ends in the most advanced state.
 * CountDisputeStatus reports "title=count" lines for statuses 2 and 3, and StatusTextOf joins them
 * into text such as "4 Due and 1 Over Due". GetDisputeStatus sweeps and counts on its own
 * connection.
 */
#include "core/uDataStatus.h"

#include "core/Clock.h"
#include "core/uConsts.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace
{

// StatusByDueDate uses this constant, while MarkOverDue has the same three days written into its
// SQL; the two must agree.
constexpr int OverDueDays = 3;

// The storage text of today at midnight; the sweep compares due dates with it.
QString midnightOf(const QDate& today)
{
    return today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// datetime() reads every ISO form a date can be stored in, so the comparison is by time, not text.
const char* const EndHolds = "UPDATE USERDISPUTEITEM SET STATUSID = 1, DATEHOLDDUE = NULL "
                             "WHERE STATUSID = 4 AND datetime(DATEHOLDDUE) <= datetime(:TODAY)";
// Runs after EndHolds, so a hold that has just ended (now 1) is marked due at once if its due date
// has passed; statuses 4 and 5 are left alone.
const char* const MarkDue = "UPDATE USERDISPUTEITEM SET STATUSID = 2 "
                            "WHERE STATUSID NOT IN (4, 5) AND datetime(DATEDUE) <= datetime(:TODAY)";
const char* const MarkOverDue
    = "UPDATE USERDISPUTEITEM SET STATUSID = 3 "
      "WHERE STATUSID NOT IN (4, 5) AND datetime(DATEDUE) <= datetime(:TODAY, '-3 days')";

void runSweepStatement(tsln::db::Connection& connection, const char* sql, const QString& today)
{
    tsln::db::Query query(&connection);
    query.SetSQL({ QString::fromLatin1(sql) });
    query.ParamByName(QStringLiteral("TODAY"))->SetAsString(today);
    query.ExecSQL();
}

// Sorts "Due" lines first and "Over Due" lines second, matching without regard to case on the text
// before "="; every other title sorts last.
int rankOf(const QString& line)
{
    const QString title = line.section(QLatin1Char('='), 0, 0);
    if (title.compare(QLatin1String("Due"), Qt::CaseInsensitive) == 0)
        return 0;
    if (title.compare(QLatin1String("Over Due"), Qt::CaseInsensitive) == 0)
        return 1;
    return 2;
}

} // namespace

// With today 10 Jan, a due date of 7 Jan 00:00 or earlier is over due, one up to 10 Jan 00:00 is
// due, and 10 Jan 09:00 is on track. An invalid (null) due date counts as on track.
int StatusByDueDate(const QDateTime& dateDue, const QDate& today)
{
    if (!dateDue.isValid())
        return StatusOnTrack;
    const QDateTime midnight(today, QTime(0, 0));
    if (dateDue <= midnight.addDays(-OverDueDays))
        return StatusOverDue;
    if (dateDue <= midnight)
        return StatusDue;
    return StatusOnTrack;
}

TDataStatus::TDataStatus(const QString& databaseFile)
    : m_connection(tsln::db::Connection::openExisting(databaseFile))
{
}

TDataStatus::~TDataStatus() = default;

void TDataStatus::SweepStatuses(const QDate& today)
{
    const QString midnight = midnightOf(today);
    tsln::db::Transaction transaction(*m_connection);
    for (const char* sql : { EndHolds, MarkDue, MarkOverDue })
        runSweepStatement(*m_connection, sql, midnight);
    transaction.commit();
}

QStringList CountDisputeStatus(tsln::db::Connection& connection, int userId)
{
    QStringList counts;
    // A user id of 0 gives an empty list without running a query.
    if (userId == 0)
        return counts;
    tsln::db::Query query(&connection);
    query.SetSQL(
        { QStringLiteral("SELECT STATUSTITLE,COUNT(*) FROM TITLEDUSERDISPUTEITEM WHERE STATUSID in (2,3)"),
            QStringLiteral("AND USERID = :USERID"), QStringLiteral("GROUP BY STATUSTITLE") });
    query.ParamByName(QStringLiteral("USERID"))->SetAsInteger(userId);
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        counts << query.Fields(0)->AsString() + QLatin1Char('=')
                + QString::number(query.Fields(1)->AsInteger());
    query.Close();
    return counts;
}

QStringList GetDisputeStatus(const QString& databaseFile, int userId, const QDate& today)
{
    TDataStatus status(databaseFile);
    // An invalid date falls back to the clock's today.
    status.SweepStatuses(today.isValid() ? today : Clock::today());
    return CountDisputeStatus(status.DatabaseConnection(), userId);
}

QString StatusTextOf(const QStringList& counts)
{
    QStringList ordered = counts;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const QString& a, const QString& b) { return rankOf(a) < rankOf(b); });
    // After sorting, a list whose first line is neither Due nor Over Due holds neither, so the
    // default text is shown. For example, ["Over Due=1","Due=4"] becomes "4 Due and 1 Over Due".
    if (ordered.isEmpty() || rankOf(ordered.first()) > 1)
        return DefaultStatusText;
    QStringList parts;
    for (const QString& line : ordered)
        parts << line.section(QLatin1Char('='), 1) + QLatin1Char(' ') + line.section(QLatin1Char('='), 0, 0);
    return parts.join(QStringLiteral(" and "));
}

QString RecountStatusText(tsln::db::Connection& connection, int userId)
{
    return StatusTextOf(CountDisputeStatus(connection, userId));
}
