// The queue screen reads its disputes with one statement and keeps the values as stored; a dispute
// read that way must answer every question as one read through a data set does.
#include "core/data/uConsts.h"
#include "core/data/uTSLNObjects.h"
#include "tests/core/DisputeFixture.h"

#include <QPixmap>
#include <QScopeGuard>
#include <QTreeWidget>

#include <gtest/gtest.h>

using tsln::test::DisputeDatabase;

namespace
{

template <typename Read> QString attempt(Read read)
{
    try {
        return read();
    } catch (const std::exception& e) {
        return QStringLiteral("raises ") + QString::fromUtf8(e.what());
    }
}

// Everything a dispute answers, one line per question; a question that raises shows its message.
QStringList answers(const TDispute& dispute)
{
    QStringList seen = dispute.Lines();
    seen << QStringLiteral("baseline:") << dispute.Baseline();
    for (const QString& line : dispute.Lines()) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        seen << name + QStringLiteral(" string ") + attempt([&] { return dispute.AsString(name); })
             << name + QStringLiteral(" integer ")
                + attempt([&] { return QString::number(dispute.AsInteger(name)); })
             << name + QStringLiteral(" boolean ")
                + attempt([&] { return QString::number(dispute.AsBoolean(name)); })
             << name + QStringLiteral(" date ")
                + attempt([&] { return dispute.AsDateTime(name).toString(Qt::ISODate); })
             << name + QStringLiteral(" null ")
                + attempt([&] { return QString::number(dispute.IsNull(name)); });
    }
    seen << QStringLiteral("list ") + attempt([&] { return dispute.ListTexts().join(QLatin1Char('|')); })
         << QStringLiteral("list date ") + attempt([&] { return dispute.ListDate().toString(Qt::ISODate); })
         << QStringLiteral("image ") + attempt([&] { return QString::number(dispute.StateImageIndex()); })
         << QStringLiteral("queue ") + attempt([&] { return QString::number(dispute.CurrentQueue()); })
         << QStringLiteral("printing ") + attempt([&] { return QString::number(dispute.NeedsPrinting()); });
    return seen;
}

class DisputeLoad : public DisputeDatabase
{
protected:
    // A row with the given column values as SQL literals; the rest as a wizard leaves them.
    int addRaw(const QString& columns, const QString& values)
    {
        exec(QStringLiteral("INSERT INTO USERDISPUTEITEM (USERID, ACCTNO, %1) VALUES (%2, '4417-22', %3)")
                 .arg(columns)
                 .arg(userId())
                 .arg(values));
        return scalar(QStringLiteral("SELECT MAX(USERDISPUTEITEMID) FROM USERDISPUTEITEM")).toInt();
    }

    int bureau(const char* which) const
    {
        const QString sql = QStringLiteral("SELECT USERBUREAUID FROM USERBUREAU WHERE USERID = %1 AND %2")
                                .arg(userId())
                                .arg(QString::fromLatin1(which));
        return scalar(sql).toInt();
    }
};

struct RawCase {
    const char* name;
    const char* columns;
    const char* values;
};

// The odd values a long-used database holds: nulls and empty texts, dates written by other tools
// or typed by hand, dates that are no dates, numbers where texts belong and the other way round.
const RawCase RawCases[] = {
    { "Plain", "QUEUEID, STATUSID, ACCTNAME, DATEENTERED, DATEDUE",
        "2, 2, 'Ace Bank', '2025-11-03 09:15:00', '2026-01-20 08:00:00'" },
    { "AllNull", "QUEUEID, STATUSID, RESOLVEDID, ACCTNAME, DATEENTERED", "NULL, NULL, NULL, NULL, NULL" },
    { "EmptyTexts", "ACCTNAME, DATEENTERED, DATEDUE", "'', '', ''" },
    { "TextNull", "ACCTNAME, QUEUEID, DATEDUE", "'NULL', 3, 'NULL'" },
    { "Midnight", "QUEUEID, DATEDUE, DATEHOLDDUE", "4, '2026-01-20 00:00:00', '2026-02-01 23:59:59'" },
    { "DayAlone", "QUEUEID, DATEDUE", "2, '2026-01-20'" },
    { "WithT", "QUEUEID, DATEDUE", "2, '2026-01-20T08:30:00'" },
    { "Fraction", "QUEUEID, DATEDUE", "3, '2026-01-20 08:30:00.750'" },
    { "TypedUs", "QUEUEID, DATEDUE", "2, '1/20/2026 8:30 PM'" },
    { "NoSuchDay", "QUEUEID, DATEDUE", "2, '2026-02-30 10:00:00'" },
    { "HourTwentyFour", "QUEUEID, DATEDUE", "2, '2026-01-20 24:00:00'" },
    { "Words", "QUEUEID, DATEDUE", "5, 'soon'" },
    { "Spaces", "QUEUEID, DATEDUE", "5, '  '" },
    { "NumberAsDate", "QUEUEID, DATEDUE", "2, 45000" },
    { "OldDay", "QUEUEID, DATEENTERED", "1, '1899-12-30 00:00:00'" },
    { "FarDay", "QUEUEID, DATEENTERED", "1, '9999-12-31 23:59:59'" },
    { "FirstQueueNoEntry", "QUEUEID, DATEENTERED", "1, NULL" },
    { "Resolved", "QUEUEID, STATUSID, RESOLVEDID, DATECOMPLETE", "6, 5, 3, '2025-12-01 10:00:00'" },
    { "QueueOutOfRange", "QUEUEID, DATEDUE", "9, '2026-01-20 08:00:00'" },
    { "QueueAsText", "QUEUEID, STATUSID", "'two', ' 3 '" },
    { "QueueAsReal", "QUEUEID, STATUSID", "2.5, 3.0" },
    { "HugeStatus", "QUEUEID, STATUSID", "2, 3000000000" },
    { "NegativeStatus", "QUEUEID, STATUSID", "2, -4" },
    { "UnknownStatus", "QUEUEID, STATUSID, RESOLVEDID", "2, 42, 42" },
    { "Unicode", "ACCTNAME", "'Zoë Crédit – Ωmega'" },
    { "NoBureau", "USERBUREAUID, QUEUEID", "999999, 2" },
};

TEST_F(DisputeLoad, AStatementReadsEveryDisputeAsTheDataSetDoes)
{
    const int byMail = bureau("BUREAUID <> 0");
    const int byHand = bureau("BUREAUID = 0");
    QList<int> ids;
    for (const RawCase& c : RawCases)
        for (const int userBureau : { byMail, byHand }) {
            const int id = addRaw(QString::fromLatin1(c.columns), QString::fromLatin1(c.values));
            if (!QString::fromLatin1(c.columns).contains(QStringLiteral("USERBUREAUID")))
                exec(QStringLiteral(
                    "UPDATE USERDISPUTEITEM SET USERBUREAUID = %1 WHERE USERDISPUTEITEMID = %2")
                         .arg(userBureau)
                         .arg(id));
            ids << id;
        }
    // Another consumer's dispute stays out.
    exec("INSERT INTO [USER] (FIRSTNAME, LASTNAME) VALUES ('Lee', 'Other')");
    addDispute({ .acctName = "Someone else's", .userId = scalar("SELECT MAX(USERID) FROM [USER]").toInt() });

    const std::vector<std::unique_ptr<TDispute>> disputes = TDispute::LoadUserDisputes(userId());
    ASSERT_EQ(qsizetype(disputes.size()), ids.size());
    for (const auto& fast : disputes) {
        const int id = fast->KeyValue();
        ASSERT_TRUE(ids.contains(id));
        SCOPED_TRACE(RawCases[ids.indexOf(id) / 2].name);
        EXPECT_EQ(answers(*fast), answers(*loadDispute(id)));
    }
}

// Where the clocks go forward, an hour of that night does not exist and the time zone refuses it;
// the day is still the stored day, and a list shows it rather than failing to open.
TEST_F(DisputeLoad, AStoredHourTheClocksSkipKeepsItsDay)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    const auto restore = qScopeGuard([&zone] {
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
    });
    addDispute({ .queue = 2, .dateDue = "2026-03-08 02:30:00", .acctName = "Ace" });
    const auto disputes = TDispute::LoadUserDisputes(userId());
    ASSERT_EQ(disputes.size(), size_t(1));
    EXPECT_EQ(disputes.front()->ListTexts(), QStringList({ "Hometown Data", "03/08/26", "Ace" }));
    EXPECT_EQ(disputes.front()->Value("DateDue"), "2026-03-08 02:30:00") << "the text as stored";
}

TEST_F(DisputeLoad, DisputesComeInDueDateThenEntryOrder)
{
    const int later = addDispute({ .queue = 2, .dateDue = "2026-02-01 08:00:00" });
    const int noDue = addDispute({ .queue = 1, .dateEntered = "2025-12-01 08:00:00" });
    const int sooner = addDispute({ .queue = 2, .dateDue = "2026-01-01 08:00:00" });
    const int noDueEarlier = addDispute({ .queue = 1, .dateEntered = "2025-11-01 08:00:00" });
    QList<int> order;
    for (const auto& dispute : TDispute::LoadUserDisputes(userId()))
        order << dispute->KeyValue();
    EXPECT_EQ(order, QList<int>({ noDueEarlier, noDue, sooner, later }));
}

// Lines changed in memory: the baseline keeps what was read, for either way of reading, until a
// save makes the new values the baseline.
TEST_F(DisputeLoad, ChangedLinesLeaveTheBaselineAsRead)
{
    const int id = addDispute({ .mail = true,
        .queue = 2,
        .status = StatusDue,
        .dateDue = "2026-01-20 08:00:00",
        .acctName = "Ace" });
    auto fast = std::move(TDispute::LoadUserDisputes(userId()).front());
    auto old = loadDispute(id);
    for (TDispute* dispute : { fast.get(), old.get() }) {
        dispute->SetInteger("StatusId", StatusOverDue);
        dispute->SetDateTime("DateDue", QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        dispute->SetNull("DateHoldDue");
        dispute->SetString("AcctName", "Renamed");
        dispute->SetBoolean("NeedsPrinting", true);
        dispute->IncField("CurrentQId");
    }
    EXPECT_EQ(answers(*fast), answers(*old));
    EXPECT_NE(fast->Baseline(), fast->Lines());

    ASSERT_TRUE(fast->Update());
    EXPECT_EQ(fast->Baseline(), fast->Lines());
    EXPECT_EQ(stored(id).status, StatusOverDue);
    EXPECT_EQ(stored(id).dateDue, "2026-03-01 09:00:00");
}

// A row of a queue list made when drawn shows what a row filled up front shows, and follows its
// dispute when told it changed.
TEST_F(DisputeLoad, AListRowShowsItsDisputeAsItIsNow)
{
    addDispute({ .queue = 1 });
    addDispute({ .mail = true, .queue = 3, .status = StatusOverDue, .dateDue = "2026-01-20 08:00:00" });
    addDispute({ .queue = 4, .status = StatusHold, .dateDue = "2026-01-20 08:00:00" });
    addDispute({ .queue = 6,
        .status = StatusResolved,
        .resolved = ResolvedNo,
        .dateComplete = "2025-12-01 10:00:00" });
    QList<QIcon> images;
    for (int size = 4; size < 8; ++size)
        images << QIcon(QPixmap(size, size));

    const auto shown = [](const QTreeWidgetItem& row) {
        QStringList seen;
        for (int column = 0; column < 3; ++column)
            seen << row.text(column);
        seen << QString::number(row.icon(0).cacheKey());
        seen << QString::number(quintptr(TDispute::FromListItem(row)));
        return seen;
    };
    // The rows point at the disputes: these outlive the list.
    const auto disputes = TDispute::LoadUserDisputes(userId());
    QTreeWidget list;
    list.setColumnCount(3);
    for (const auto& dispute : disputes) {
        SCOPED_TRACE(dispute->KeyValue());
        auto* drawn = new TDisputeListItem(*dispute, images);
        list.addTopLevelItem(drawn);
        QTreeWidgetItem filled;
        dispute->FillListItem(filled, images);
        EXPECT_EQ(shown(*drawn), shown(filled));
        EXPECT_EQ(list.findItems(filled.text(2), Qt::MatchExactly, 2).value(0), drawn);

        dispute->SetBoolean("NeedsPrinting", true);
        dispute->SetString("AcctName", "Renamed");
        drawn->Redraw();
        EXPECT_EQ(drawn->icon(0).cacheKey(), images[2].cacheKey());
        EXPECT_TRUE(shown(*drawn).contains(QStringLiteral("Renamed")));
    }
}

} // namespace
