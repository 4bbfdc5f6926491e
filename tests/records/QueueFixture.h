#pragma once

// The dispute queue screen on a real database: a consumer whose letters can be printed (current
// address, Social Security number, birth date), two bureaus written to by mail and one typed in
// by hand, disputes added per test, a fixed clock, scripted answers to the questions, and the
// letters printed into a PDF file of the test folder.

#include "core/data/Clock.h"
#include "core/data/uTSLNObjects.h"
#include "letters/uPrintQue.h"
#include "letters/uPrintQueItem.h"
#include "records/uBrwsUserQueue.h"
#include "tests/letters/LettersFixture.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>

#include <deque>
#include <memory>

namespace tsln::test
{

struct QueueDispute {
    QString acct;
    int bureau = 0; // a bureau id of the fixture
    int queue = 1;
    int status = 1;
    QString due = {};
    QString entered = QStringLiteral("2025-11-03 09:15:00");
    int resolved = 1;
};

struct StoredQueue {
    int queue = 0;
    int status = 0;
    int resolved = 0;
    bool operator==(const StoredQueue&) const = default;
};

inline void PrintTo(const StoredQueue& s, std::ostream* os)
{
    *os << "{queue " << s.queue << ", status " << s.status << ", resolved " << s.resolved << "}";
}

// A print queue's rows as the user sees them: recipient, letter, and the owners of each item.
struct QueueRow {
    QString recipient;
    QString title;
    QStringList owners; // "BUREAU 3", "DISPUTE 7"
    bool operator==(const QueueRow&) const = default;
};

inline void PrintTo(const QueueRow& r, std::ostream* os)
{
    *os << "{" << r.recipient.toStdString() << " | " << r.title.toStdString() << " | "
        << r.owners.join(',').toStdString() << "}";
}

class QueueFixture : public LettersFixture
{
protected:
    static inline const QDateTime Now { QDate(2026, 1, 31), QTime(14, 30, 0) };

    void SetUp() override
    {
        LettersFixture::SetUp();
        consumer = addConsumer(QStringLiteral("Dana"), QStringLiteral("Whitlow"));
        exec(QStringLiteral("UPDATE [USER] SET SSN = '123-45-6789' WHERE USERID = %1").arg(consumer));
        insert(QStringLiteral("INSERT INTO USERADDRESS (USERID, ISCURRENT, ADDRESS, CITY, STATEID, ZIP) "
                              "VALUES (?1, 1, '12 Elm Street', 'Dayton', (SELECT STATEID FROM STATE WHERE "
                              "ABRV = 'OH'), '45402')"),
            { consumer });
        CurrentUserId = consumer;
        mailA = addBureau(QStringLiteral("Mailhouse Credit"), 1);
        mailB = addBureau(QStringLiteral("Northern Reporting"), 2);
        hand = addBureau(QStringLiteral("Hometown Data"), 0);
        Clock::set([] { return Now; });
        DemonstrationMode = false;
        ui::setMessageAnswerer([this](const ui::ShownMessage& m) {
            messages.push_back(m);
            if (answers.empty())
                return m.kind == ui::MessageKind::Confirmation ? ui::Answer::Cancel : ui::Answer::Ok;
            const ui::Answer next = answers.front();
            answers.pop_front();
            return next;
        });
    }

    void TearDown() override
    {
        screen.reset();
        Clock::set(nullptr);
        DemonstrationMode = false;
        LettersFixture::TearDown();
    }

    // A bureau of the consumer: a copy of a system bureau written to by mail, or (0) one typed in.
    int addBureau(const QString& name, int systemBureau)
    {
        return insert(QStringLiteral("INSERT INTO USERBUREAU (USERID, BUREAUID, DSPBUREAUNAME, DSPADDRESS, "
                                     "DSPCITY, DSPSTATEID, DSPZIP) VALUES (?1, ?2, ?3, 'P.O. Box 100', "
                                     "'Atlanta', (SELECT STATEID FROM STATE WHERE ABRV = 'GA'), '30374')"),
            { consumer, systemBureau ? QVariant(systemBureau) : QVariant(), name });
    }

    int addDispute(const QueueDispute& d)
    {
        return insert(QStringLiteral("INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, ACCTNAME, ACCTNO, "
                                     "REASONLONG, QUEUEID, STATUSID, RESOLVEDID, DATEENTERED, DATEDUE) "
                                     "VALUES (?1, ?2, ?3, '4417-22', 'Not my account.', ?4, ?5, ?6, ?7, ?8)"),
            { consumer, d.bureau ? d.bureau : hand, d.acct, d.queue, d.status, d.resolved, d.entered,
                d.due.isEmpty() ? QVariant() : QVariant(d.due) });
    }

    // A letter printed earlier for the disputes (its history row and owners).
    int addPrintedLetter(const QString& title, const QList<int>& disputes)
    {
        const int hist
            = insert(QStringLiteral("INSERT INTO USERPRINTHIST (USERID, BODY, TITLE, ITEMTYPE, RCPNAME, "
                                    "PRINTDATE) VALUES (?1, ?2, ?3, 'DISPUTE', 'Mailhouse Credit', "
                                    "'2025-12-01 10:00:00')"),
                { consumer, rtfLetter("An earlier letter."), title });
        for (int dispute : disputes)
            insert(QStringLiteral("INSERT INTO USERPRINTHISTITEM (USERPRINTHISTID, ITEMID, ITEMTYPE) VALUES "
                                  "(?1, ?2, 'DISPUTE')"),
                { hist, dispute });
        return hist;
    }

    TfrmBrwsUserQueue& openScreen()
    {
        screen.reset(CreateForm<TfrmBrwsUserQueue>());
        screen->resize(700, 700);
        EXPECT_TRUE(screen->PrepareWindow());
        return *screen;
    }

    // The account names of a queue's rows, top to bottom.
    QStringList accounts(int queue) const
    {
        QTreeWidget* list = screen->QueueList(queue);
        const int column = queue == 6 ? 1 : 2;
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(column);
        return names;
    }

    QList<QStringList> allAccounts() const
    {
        QList<QStringList> lists;
        for (int queue = 1; queue <= 6; ++queue)
            lists << accounts(queue);
        return lists;
    }

    QTreeWidgetItem* rowOf(int queue, const QString& acct) const
    {
        const auto rows = screen->QueueList(queue)->findItems(acct, Qt::MatchExactly, queue == 6 ? 1 : 2);
        return rows.isEmpty() ? nullptr : rows.first();
    }

    // Selects the row as a click would: its list becomes the one worked on.
    void select(int queue, const QString& acct)
    {
        QTreeWidgetItem* row = rowOf(queue, acct);
        ASSERT_NE(row, nullptr) << acct.toStdString() << " in queue " << queue;
        screen->QueueList(queue)->setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect);
        ASSERT_EQ(screen->CurrentQueue, screen->QueueList(queue));
    }

    StoredQueue stored(int id)
    {
        return {
            int(scalar(
                QStringLiteral("SELECT QUEUEID FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = %1").arg(id))),
            int(scalar(
                QStringLiteral("SELECT STATUSID FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = %1").arg(id))),
            int(scalar(QStringLiteral("SELECT RESOLVEDID FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = %1")
                           .arg(id)))
        };
    }

    QStringList historyTitles(int id)
    {
        db::Query query(&Data->DatabaseConnection());
        query.SetSQL({ QStringLiteral("SELECT TITLE FROM USERHISTORY WHERE TYPE = 'DISPUTE' AND ITEMID = :ID "
                                      "ORDER BY ROWID") });
        query.ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
        query.Open();
        QStringList titles;
        for (query.First(); !query.Eof(); query.Next())
            titles << query.Fields(0)->AsString();
        return titles;
    }

    // Runs Print Pending; the print queue prints all its letters (or only those the step picks)
    // and is closed. Its rows are answered as they were shown.
    QList<QueueRow> printPending(std::function<void(TfrmPrintQue*)> step = {})
    {
        QList<QueueRow> shown;
        onNextModalForm<TfrmPrintQue>([&shown, step](TfrmPrintQue* queue) {
            for (TPrintQueItem* item : *queue->Items) {
                QueueRow row { item->RcpName, item->Title, {} };
                for (int i = 0; i < item->OwnerCount(); ++i)
                    row.owners << QStringLiteral("%1 %2")
                                      .arg(item->GetOwners(i)->ItemType)
                                      .arg(item->GetOwners(i)->ItemId);
                shown << row;
            }
            if (step)
                step(queue);
            else
                queue->btnPrintAll->click();
            queue->close();
        });
        screen->btnPrintPendingClick();
        return shown;
    }

    bool waitingImage(const QTreeWidgetItem* row) const
    {
        return row && row->icon(0).cacheKey() == screen->StateImages[2].cacheKey();
    }

    std::vector<QString> errors() const { return errorTexts(); }

    int consumer = 0;
    int mailA = 0;
    int mailB = 0;
    int hand = 0;
    std::deque<ui::Answer> answers;
    std::unique_ptr<TfrmBrwsUserQueue> screen;
};

} // namespace tsln::test
