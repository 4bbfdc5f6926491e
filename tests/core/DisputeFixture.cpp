/*
 * Implements the dispute fixture. Each test gets a copy of a schema database built once, a data
 * module connected to it, one user with two bureau rows, a fixed clock and a message answerer that
 * records every box. Helpers insert disputes through named parameters and read them back either
 * through the TitledUserDisputeItem view as a TDispute or raw from USERDISPUTEITEM. They also list
 * a dispute's history titles. TearDown resets the globals that SetUp set and destroys the data
 * module last.
 */
#include "tests/core/DisputeFixture.h"

#include "core/data/uConsts.h"
#include "core/data/ErrorReporting.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QTemporaryDir>

namespace tsln::test
{

// Every Clock reading in a test returns this value once SetUp installs it.
const QDateTime DisputeDatabase::Now(QDate(2026, 1, 31), QTime(14, 30, 0));

namespace
{

// The schema is loaded once per test program; each test works on its own copy.
QString schemaTemplate()
{
    // Function statics: the database is built on the first call only, later calls return the same
    // path, and the directory is removed at program exit.
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(QStringLiteral("template.db"));
        tsln::db::createDatabase(path, QStringLiteral(TSLN_SOURCE_DIR "/resources/db"));
        return path;
    }();
    return file;
}

QVariant textOrNull(const QString& text)
{
    // An empty text becomes a null QVariant, so "" in a DisputeRow stores SQL NULL.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A NULL column reads as "", and any other is read as a date-time and turned back into stored
// text, so values compare in their stored form.
QString storedColumn(const tsln::db::Query& query, const char* name)
{
    const tsln::db::Field* field = query.FieldByName(QString::fromLatin1(name));
    return field->IsNull() ? QString() : storedText(field->AsDateTime());
}

} // namespace

// Lets GoogleTest print a StoredDispute readably when an assertion fails.
void PrintTo(const StoredDispute& s, std::ostream* os)
{
    *os << "{queue " << s.queue << ", status " << s.status << ", resolved " << s.resolved << ", due '"
        << s.dateDue.toStdString() << "', hold '" << s.dateHoldDue.toStdString() << "', complete '"
        << s.dateComplete.toStdString() << "'}";
}

QString storedText(const QDateTime& value)
{
    // An invalid date-time gives "", matching how storedColumn reports NULL.
    return value.isValid() ? tsln::db::storedDateTime(value) : QString();
}

void DisputeDatabase::SetUp()
{
    // QFile::copy fails when the target exists, so each test needs a fresh database file.
    ASSERT_TRUE(QFile::copy(schemaTemplate(), databaseFile()));
    m_data = std::make_unique<TData>();
    Data = m_data.get();
    Data->Connect(databaseFile());

    // Two bureau rows follow: one copied from the lowest BUREAUID with RPTMAIL = 1, one for
    // BUREAUID 0. MAX after each insert picks up the id of the row just added.
    exec(QStringLiteral("INSERT INTO [USER] (FIRSTNAME, LASTNAME) VALUES ('Dana', 'Whitlow')"));
    m_userId = scalar(QStringLiteral("SELECT MAX(USERID) FROM [USER]")).toInt();
    CurrentUserId = m_userId;
    exec(QStringLiteral("INSERT INTO USERBUREAU (USERID, BUREAUID, DSPBUREAUNAME) "
                        "SELECT %1, BUREAUID, NAME FROM BUREAU WHERE RPTMAIL = 1 ORDER BY BUREAUID LIMIT 1")
             .arg(m_userId));
    m_mailBureau = scalar(QStringLiteral("SELECT MAX(USERBUREAUID) FROM USERBUREAU")).toInt();
    exec(QStringLiteral(
        "INSERT INTO USERBUREAU (USERID, BUREAUID, DSPBUREAUNAME) VALUES (%1, 0, 'Hometown Data')")
             .arg(m_userId));
    m_handBureau = scalar(QStringLiteral("SELECT MAX(USERBUREAUID) FROM USERBUREAU")).toInt();

    Clock::set([] { return Now; });
    DemonstrationMode = false;
    // Each box is recorded; answers queued by answer() are used in order, and once they run out a
    // confirmation gets Cancel and any other box Ok.
    tsln::ui::setMessageAnswerer([this](const tsln::ui::ShownMessage& message) {
        m_shown << message;
        if (m_answers.empty())
            return message.kind == tsln::ui::MessageKind::Confirmation ? tsln::ui::Answer::Cancel
                                                                       : tsln::ui::Answer::Ok;
        const tsln::ui::Answer next = m_answers.front();
        m_answers.pop_front();
        return next;
    });
    // Errors reported through ShowError are recorded as plain error boxes.
    SetErrorDialogSeam([](const QString& message, const QString& location) {
        // Message and location are joined by a blank line into one error box, so the answerer
        // records it too.
        tsln::ui::showError(message + QStringLiteral("\n\n") + location);
    });
}

void DisputeDatabase::TearDown()
{
    tsln::ui::setMessageAnswerer(nullptr);
    SetErrorDialogSeam(nullptr);
    Clock::set(nullptr);
    DemonstrationMode = false;
    CurrentUserId = 0;
    // The global pointer is cleared before the module is destroyed so it never points at a dead
    // object.
    Data = nullptr;
    m_data.reset();
}

tsln::db::Connection& DisputeDatabase::connection() const
{
    return m_data->DatabaseConnection();
}

void DisputeDatabase::exec(const QString& sql) const
{
    connection().exec(sql);
}

void DisputeDatabase::failDisputeWrites() const
{
    // The trigger aborts every UPDATE on USERDISPUTEITEM with the text "disk is full"; inserts
    // still succeed.
    exec("CREATE TRIGGER NOWRITE BEFORE UPDATE ON USERDISPUTEITEM BEGIN SELECT RAISE(ABORT, 'disk is full'); "
         "END");
}

void DisputeDatabase::allowDisputeWrites() const
{
    // Names the trigger that failDisputeWrites creates, so it goes with a preceding call to that
    // method.
    exec("DROP TRIGGER NOWRITE");
}

QVariant DisputeDatabase::scalar(const QString& sql) const
{
    tsln::db::Query query(&connection());
    query.SetSQL({ sql });
    query.Open();
    // Gives the first column of the first row, or a null QVariant when the query returns no rows.
    return query.IsEmpty() ? QVariant() : query.Fields(0)->AsVariant();
}

int DisputeDatabase::addDispute(const DisputeRow& row)
{
    tsln::db::Query insert(&connection());
    insert.SetSQL(
        { QStringLiteral("INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, ACCTNAME, ACCTNO, QUEUEID, "
                         "STATUSID, RESOLVEDID, DATEENTERED, DATEDUE, DATEHOLDDUE, DATECOMPLETE)"),
            QStringLiteral("VALUES (:USERID, :BUREAU, :ACCTNAME, '4417-22', :QUEUE, :STATUS, :RESOLVED, "
                           ":ENTERED, :DUE, :HOLD, :COMPLETE)") });
    // userId 0 selects the fixture's user; mail selects the RPTMAIL bureau row, otherwise the
    // BUREAUID 0 row is used.
    insert.ParamByName("USERID")->SetAsInteger(row.userId ? row.userId : m_userId);
    insert.ParamByName("BUREAU")->SetAsInteger(row.mail ? m_mailBureau : m_handBureau);
    insert.ParamByName("ACCTNAME")->SetAsString(row.acctName);
    insert.ParamByName("QUEUE")->SetAsInteger(row.queue);
    insert.ParamByName("STATUS")->SetAsInteger(row.status);
    insert.ParamByName("RESOLVED")->SetAsInteger(row.resolved);
    insert.ParamByName("ENTERED")->SetValue(textOrNull(row.dateEntered));
    insert.ParamByName("DUE")->SetValue(textOrNull(row.dateDue));
    insert.ParamByName("HOLD")->SetValue(textOrNull(row.dateHoldDue));
    insert.ParamByName("COMPLETE")->SetValue(textOrNull(row.dateComplete));
    insert.ExecSQL();
    // The new row's id comes from the connection's last inserted row id.
    return static_cast<int>(connection().lastInsertRowId());
}

std::unique_ptr<TDispute> DisputeDatabase::loadDispute(int id) const
{
    tsln::db::Query query(&connection());
    query.SetSQL({ QStringLiteral("select UserDisputeItemId, AcctName, DateComplete, DateDue, DateEntered, "
                                  "dspBureauName, QueueId, QueueTitle, ResolvedId, ResolvedTitle, StatusId, "
                                  "StatusTitle, UserBureauId, DateHoldDue,BureauId,RPTMail"),
        QStringLiteral("from TitledUserDisputeItem"), QStringLiteral("Where UserDisputeItemId = :ID") });
    query.ParamByName("ID")->SetAsInteger(id);
    query.Open();
    // A missing id throws rather than building a TDispute from an empty query.
    if (query.IsEmpty())
        throw std::runtime_error("no such dispute");
    return std::make_unique<TDispute>(query);
}

StoredDispute DisputeDatabase::stored(int id) const
{
    tsln::db::Query query(&connection());
    // Reads the table itself rather than the view, so the test sees exactly what was written.
    query.SetSQL({ QStringLiteral("SELECT * FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = :ID") });
    query.ParamByName("ID")->SetAsInteger(id);
    query.Open();
    StoredDispute result;
    result.queue = static_cast<int>(query.FieldByName("QUEUEID")->AsInteger());
    result.status = static_cast<int>(query.FieldByName("STATUSID")->AsInteger());
    result.resolved = static_cast<int>(query.FieldByName("RESOLVEDID")->AsInteger());
    result.dateDue = storedColumn(query, "DATEDUE");
    result.dateHoldDue = storedColumn(query, "DATEHOLDDUE");
    result.dateComplete = storedColumn(query, "DATECOMPLETE");
    return result;
}

QStringList DisputeDatabase::historyTitles(int id) const
{
    tsln::db::Query query(&connection());
    // Only this fixture's user's DISPUTE rows for the item, in insertion (ROWID) order.
    query.SetSQL({ QStringLiteral("SELECT TITLE FROM USERHISTORY WHERE TYPE = 'DISPUTE' AND ITEMID = :ID "
                                  "AND USERID = :USERID ORDER BY ROWID") });
    query.ParamByName("ID")->SetAsInteger(id);
    query.ParamByName("USERID")->SetAsInteger(m_userId);
    query.Open();
    QStringList titles;
    for (query.First(); !query.Eof(); query.Next())
        titles << query.Fields(0)->AsString();
    return titles;
}

void DisputeDatabase::answer(const std::vector<tsln::ui::Answer>& answers)
{
    // Replaces any answers still queued rather than appending.
    m_answers.assign(answers.begin(), answers.end());
}

QStringList DisputeDatabase::shownTexts() const
{
    QStringList texts;
    for (const tsln::ui::ShownMessage& message : m_shown)
        texts << message.text;
    return texts;
}

} // namespace tsln::test
