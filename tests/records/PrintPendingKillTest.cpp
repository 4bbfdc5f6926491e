// Print Pending killed at any row change: each dispute is either moved with its letter recorded
// or neither, and the next Print Pending records no second copy of a letter.
#include "tests/records/QueueFixture.h"

#include "core/data/ErrorReporting.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KillAtRowChange.h"

#include <QProcess>

using namespace tsln;
using tsln::test::QueueFixture;

namespace
{

// The parent hands the child its folder, database copy, user and kill point through these four
// variables; runKilledAt sets all of them for each run.
const char* const FolderEnv = "TSLN_TEST_KILL_FOLDER";
const char* const DatabaseEnv = "TSLN_TEST_KILL_DATABASE";
const char* const UserEnv = "TSLN_TEST_KILL_USER";
const char* const KillAtEnv = "TSLN_TEST_KILL_AT_ROW"; // 0: never

// The printing side: the queue screen of the user, Print Pending with Print All into a PDF file,
// killed at the row change the test chose.
TSLN_CHILD_ENTRY(PrintPendingUntilKilled)
{
    const QString folder = qEnvironmentVariable(FolderEnv);
    // The child starts with none of the fixture's state, so it points the program folder at the
    // test's temporary folder and sets up the same globals the program needs before any screen
    // opens.
    sys::setProgramFolderOverride(folder);
    InitializeMy();
    InitializeActionDocList();
    TData data;
    // The global Data points at this stack object, which outlives every use because all the screen
    // work finishes before the entry returns.
    Data = &data;
    data.Connect(qEnvironmentVariable(DatabaseEnv));
    CurrentUserId = qEnvironmentVariableIntValue(UserEnv);
    // Every message is answered Ok and error dialogs are swallowed, so no modal box can stop the
    // child before it reaches the kill point.
    ui::setMessageAnswerer([](const ui::ShownMessage&) { return ui::Answer::Ok; });
    SetErrorDialogSeam([](const QString&, const QString&) {});
    // The chooser accepts at once with a PDF target in the test folder, so printing goes on
    // without a printer dialog.
    letters::SetPrinterChooser([folder](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder + QStringLiteral("/letters.pdf"));
        return true;
    });

    std::unique_ptr<TfrmBrwsUserQueue> screen(CreateForm<TfrmBrwsUserQueue>());
    screen->PrepareWindow();
    // The kill point is armed only after PrepareWindow, so the row changes counted are those made
    // from here on, chiefly by Print Pending.
    test::killAtRowChange(data.DatabaseConnection().handle(), qEnvironmentVariableIntValue(KillAtEnv));
    // The print queue opens modally; this handler, set up before the click, prints everything and
    // closes it so btnPrintPendingClick can return.
    test::onNextModalForm<TfrmPrintQue>([](TfrmPrintQue* queue) {
        queue->btnPrintAll->click();
        queue->close();
    });
    screen->btnPrintPendingClick();
    // Reaching here means the kill point was never hit; the parent sees a normal exit with code 0.
    return 0;
}

class PrintPendingKill : public QueueFixture
{
protected:
    // Runs Print Pending in a child on the database file; true when it was killed.
    bool runKilledAt(const QString& database, int killAtRow)
    {
        QProcess program;
        test::startChild(program, QStringLiteral("PrintPendingUntilKilled"),
            { { FolderEnv, temp.path() }, { DatabaseEnv, database }, { UserEnv, QString::number(consumer) },
                { KillAtEnv, QString::number(killAtRow) } });
        // Two minutes at most; a normal exit must carry code 0, and its output is shown when it
        // doesn't.
        EXPECT_TRUE(program.waitForFinished(120000));
        if (program.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
        }
        // A kill shows up as a crash exit, so only that counts as killed.
        return program.exitStatus() == QProcess::CrashExit;
    }

    qint64 scalarIn(const QString& database, const QString& sql)
    {
        // A separate connection on the given file, not the fixture's, reads what the child left
        // behind. With no row the result is -1, which fits neither case checked below, so a
        // missing dispute fails.
        const auto connection = db::Connection::openExisting(database);
        db::Statement statement(*connection, sql);
        return statement.step() ? statement.columnInt64(0) : -1;
    }
};

} // namespace

TEST_F(PrintPendingKill, EachDisputeIsMovedWithItsLetterOrNeitherAndNoLetterGoesTwice)
{
    // Two bureaus means more than one letter, so a kill can fall between recording one letter and
    // the next.
    const QList<int> disputes = { addDispute({ "Alpha Bank", mailA, 1 }), addDispute({ "Beta Card", mailA, 1 }),
        addDispute({ "Gamma Loans", mailB, 1 }) };
    openScreen();
    // Next leaves each dispute stored in queue 1 with a waiting move to queue 2, the starting
    // state the checks below expect for an unprinted dispute.
    for (const char* acct : { "Alpha Bank", "Beta Card", "Gamma Loans" }) {
        select(1, QString::fromLatin1(acct));
        screen->actNext->trigger();
    }
    screen.reset();
    const QString start = temp.file(QStringLiteral("waiting.db"));
    // VACUUM INTO writes a consistent copy of the fixture's database; every kill point starts from
    // a fresh copy of it.
    exec(QStringLiteral("VACUUM INTO '%1'").arg(start));

    bool killed = true;
    // Kill points go up one by one until a run finishes unkilled, meaning the point lies past the
    // last row change. If Print Pending changes 12 rows, runs 1 to 12 are killed and run 13 ends
    // the loop; reaching 200 still killed fails at the end.
    for (int killAtRow = 1; killed && killAtRow < 200; ++killAtRow) {
        SCOPED_TRACE(killAtRow);
        const QString database = temp.file(QStringLiteral("killed-%1.db").arg(killAtRow));
        ASSERT_TRUE(QFile::copy(start, database));
        killed = runKilledAt(database, killAtRow);

        for (int id : disputes) {
            SCOPED_TRACE(id);
            const qint64 queue = scalarIn(database,
                QStringLiteral("SELECT QUEUEID FROM USERDISPUTEITEM WHERE USERDISPUTEITEMID = %1").arg(id));
            const qint64 letters = scalarIn(database,
                QStringLiteral("SELECT COUNT(*) FROM USERPRINTHISTITEM WHERE ITEMTYPE = 'DISPUTE' AND ITEMID = %1")
                    .arg(id));
            const qint64 waiting = scalarIn(database,
                QStringLiteral("SELECT COUNT(*) FROM WAITINGMOVE WHERE USERDISPUTEITEMID = %1").arg(id));
            // Any mix, such as a moved dispute with no letter or a letter with the move still
            // waiting, fails with the three values shown.
            EXPECT_TRUE((queue == 2 && letters == 1 && waiting == 0) || (queue == 1 && letters == 0 && waiting == 1))
                << "queue " << queue << ", letters " << letters << ", waiting " << waiting;
        }

        // After the restart the next Print Pending prints what is left, and nothing twice.
        if (killed) {
            // Kill point 0 never kills, so this run must finish; afterwards every dispute has
            // exactly one letter row, none missing and none recorded twice.
            EXPECT_FALSE(runKilledAt(database, 0));
            for (int id : disputes)
                EXPECT_EQ(scalarIn(database,
                              QStringLiteral("SELECT COUNT(*) FROM USERPRINTHISTITEM WHERE ITEMTYPE = 'DISPUTE' "
                                             "AND ITEMID = %1")
                                  .arg(id)),
                    1)
                    << id;
        }
        // Each copy is removed once checked, so only the current kill point's file is kept.
        QFile::remove(database);
    }
    EXPECT_FALSE(killed) << "Print Pending never finished";
}
