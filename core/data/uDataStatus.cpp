#include "core/data/uDataStatus.h"

#include "core/data/Clock.h"
#include "core/data/uConsts.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <utility>

namespace
{

constexpr int OverDueDays = 3;

// The storage text of a day at midnight; the sweep compares due dates with it.
QString midnightOf(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString dayOf(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// datetime() reads every ISO form a date can be stored in, so the rules compare by time, not
// text. It hides the column from an index, though: each rule also bounds the stored text (every
// ISO form of a day sorts before the next day's date), so the indexes on status and date find
// the few disputes whose status the day changes, and rows that keep their status are not
// written again. The rules run in this order: holds that have ended, then over due, then due.
const char* const EndHolds = "UPDATE USERDISPUTEITEM SET STATUSID = 1, DATEHOLDDUE = NULL "
                             "WHERE STATUSID = 4 AND DATEHOLDDUE < :DAYAFTER "
                             "AND datetime(DATEHOLDDUE) <= datetime(:TODAY)";
const char* const MarkOverDue = "UPDATE USERDISPUTEITEM SET STATUSID = 3 "
                                "WHERE STATUSID IN (1, 2) AND DATEDUE < :OVERDUEDAYAFTER "
                                "AND datetime(DATEDUE) <= datetime(:TODAY, '-3 days')";
// An over-due dispute whose due date was moved into the last three days is due again.
const char* const MarkDue = "UPDATE USERDISPUTEITEM SET STATUSID = 2 "
                            "WHERE (STATUSID = 1 AND DATEDUE < :DAYAFTER "
                            "OR STATUSID = 3 AND DATEDUE >= :OVERDUEDAY AND DATEDUE < :DAYAFTER) "
                            "AND datetime(DATEDUE) <= datetime(:TODAY) "
                            "AND datetime(DATEDUE) > datetime(:TODAY, '-3 days')";

const QStringList CountStatement
    = { QStringLiteral("SELECT STATUSTITLE,COUNT(*) FROM TITLEDUSERDISPUTEITEM WHERE STATUSID in (2,3)"),
          QStringLiteral("AND USERID = :USERID"), QStringLiteral("GROUP BY STATUSTITLE") };

void runSweepStatement(tsln::db::Connection& connection, const char* sql, const QDate& today)
{
    tsln::db::Query query(&connection);
    query.SetSQL({ QString::fromLatin1(sql) });
    const std::pair<const char*, QString> values[] = {
        { "TODAY", midnightOf(today) },
        { "DAYAFTER", dayOf(today.addDays(1)) },
        { "OVERDUEDAY", dayOf(today.addDays(-OverDueDays)) },
        { "OVERDUEDAYAFTER", dayOf(today.addDays(-OverDueDays + 1)) },
    };
    for (const auto& [name, value] : values)
        if (tsln::db::Param* param = query.FindParam(QString::fromLatin1(name)))
            param->SetAsString(value);
    query.ExecSQL();
}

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

QStringList StatusStatements()
{
    return { QString::fromLatin1(EndHolds), QString::fromLatin1(MarkOverDue), QString::fromLatin1(MarkDue),
        CountStatement.join(QLatin1Char('\n')) };
}

void TDataStatus::SweepStatuses(const QDate& today)
{
    tsln::db::Transaction transaction(*m_connection);
    for (const char* sql : { EndHolds, MarkOverDue, MarkDue })
        runSweepStatement(*m_connection, sql, today);
    transaction.commit();
}

QStringList CountDisputeStatus(tsln::db::Connection& connection, int userId)
{
    QStringList counts;
    if (userId == 0)
        return counts;
    tsln::db::Query query(&connection);
    query.SetSQL(CountStatement);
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
    status.SweepStatuses(today.isValid() ? today : Clock::today());
    return CountDisputeStatus(status.DatabaseConnection(), userId);
}

QString StatusTextOf(const QStringList& counts)
{
    QStringList ordered = counts;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const QString& a, const QString& b) { return rankOf(a) < rankOf(b); });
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
