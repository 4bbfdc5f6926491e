#include "tests/core/MainWindowFixture.h"
#include "tests/core/MainWindowProbes.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace tsln;
using tsln::test::MainWindowFixture;
using tsln::test::registerFormAs;

namespace
{
QList<int>& openedDocs = tsln::test::probeLog.docs;
QStringList& openedUrls = tsln::test::probeLog.urls;

// Sends from a thread of its own while this thread keeps serving the channel.
int sendFromThread(const QString& server, const QByteArray& command)
{
    std::atomic<bool> done = false;
    int result = -1;
    std::thread client([&] {
        result = SendZephlinMsgToChannel(server, QString::fromUtf8(command), 10000);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    client.join();
    return result;
}

const char* const ServerEnv = "TSLN_TEST_COMMAND_SERVER";
} // namespace

class CommandChannel : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        openedDocs.clear();
        openedUrls.clear();
        RegisterForm(FormClass<TfrmNavProbe>());
        registerFormAs<TfrmUrlProbe>("TfrmWebBrowser");
        addDoc(58, 300, 300, 0, "Credit Improvement Center", "frmNavProbe", "BUTTON");
        addDoc(60, 300, 310, 0, "Manage Disputes", "frmNavProbe", "ROOTNODE", "UserRequired=1");
        createWindow();
        ZEPHLINMSGS->QuitProgram = [this] { ++quits; };
    }

    int quits = 0;
};

TEST(CommandText, CommandIsUpperCasedOnlyBeforeAParenthesisAndLosesOnlyTheFirstClosingOne)
{
    const struct {
        const char* text;
        const char* command;
        const char* argument;
    } cases[] = {
        { "HELLO", "HELLO", "" },
        { "hello", "hello", "" },
        { "hello()", "HELLO", "" },
        { "web(https://a.example/x)", "WEB", "https://a.example/x" },
        { "WEB(https://a.example/f(1).html)", "WEB", "https://a.example/f(1.html)" },
        { "ACTIONBYDOCID(58", "ACTIONBYDOCID", "58" },
        { "ACTIONBYDOCID(58)x)", "ACTIONBYDOCID", "58x)" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TZephlinCommand parsed = TZEPHLINMSGS::ParseCommand(c.text);
        EXPECT_EQ(parsed.Command, c.command);
        EXPECT_EQ(parsed.Argument, c.argument);
    }
}

TEST_F(CommandChannel, CommandsAnswerTheirResultCodes)
{
    const struct {
        const char* text;
        int result;
        QList<int> docs;
        QStringList urls;
        const char* message;
        int quits;
    } cases[] = {
        { "HELLO", 2, {}, {}, nullptr, 0 },
        { "hello", 0, {}, {}, nullptr, 0 },
        { "hello()", 2, {}, {}, nullptr, 0 },
        { "FOO", 0, {}, {}, nullptr, 0 },
        { "ACTIONBYDOCID(58)", 1, { 58 }, {}, nullptr, 0 },
        { "actionbydocid(58)", 1, { 58 }, {}, nullptr, 0 },
        { "ACTIONBYDOCID(x)", 0, {}, {}, nullptr, 0 },
        { "ACTIONBYDOCID(4242)", 1, {}, {}, nullptr, 0 },
        { "ACTIONBYDOCID(60)", 0, {}, {}, "You must enter a User before using this feature.", 0 },
        { "ACTIONBYDOCTITLE(Credit Improvement Center)", 1, { 58 }, {}, nullptr, 0 },
        { "ACTIONBYDOCTITLE(credit improvement center)", 1, {}, {}, nullptr, 0 },
        { "MENUITEMBYNAME(NoSuchEntry)", 1, {}, {}, nullptr, 0 },
        { "MENUITEMBYNAME(UserSelectUser)", 1, {}, {}, "Form Class Doesn't Exist!!\r\nfrmBrwsUser", 0 },
        { "WEB(https://www.example.com/a)b)", 1, {}, { "https://www.example.com/ab)" }, nullptr, 0 },
        { "WEB(ftp://x)", 0, {}, {}, nullptr, 0 },
        { "WEB(file:///etc/passwd)", 0, {}, {}, nullptr, 0 },
        { "WEB(javascript:alert(1))", 0, {}, {}, nullptr, 0 },
        { "SHUTDOWN", 1, {}, {}, nullptr, 1 },
        { "shutdown", 0, {}, {}, nullptr, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        openedDocs.clear();
        openedUrls.clear();
        messages.clear();
        quits = 0;
        window->hide();
        EXPECT_EQ(SendZephlinMsg(c.text), c.result);
        EXPECT_EQ(openedDocs, c.docs);
        EXPECT_EQ(openedUrls, c.urls);
        if (c.message)
            EXPECT_TRUE(shown(c.message));
        else
            EXPECT_TRUE(messages.empty());
        EXPECT_EQ(quits, c.quits);
        EXPECT_TRUE(window->isVisible()) << "every command brings the main window to the front";
    }
}

TEST_F(CommandChannel, AnotherProgramOfTheUserGetsTheResultThroughTheSocket)
{
    const QString path = ZEPHLINMSGS->ServerPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(sendFromThread(path, "HELLO"), 2);
    EXPECT_EQ(sendFromThread(path, "ACTIONBYDOCID(58)"), 1);
    EXPECT_EQ(openedDocs, QList<int> { 58 });
    EXPECT_EQ(
        sendFromThread(path, QByteArray("WEB(https://www.example.com/") + QByteArray(70000, 'a') + ")"), 0)
        << "a line longer than any command is cut off";
    EXPECT_TRUE(openedUrls.isEmpty());
    EXPECT_EQ(sendFromThread(path, "HELLO"), 2) << "the channel still serves others";
}

TEST_F(CommandChannel, SocketIsReachableByItsOwnerOnly)
{
    const QString path = ZEPHLINMSGS->ServerPath();
    ASSERT_FALSE(path.isEmpty());
    const QFileInfo socket(path);
    ASSERT_TRUE(socket.exists());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(socket.permissions() & others, QFile::Permissions()) << socket.permissions();
    EXPECT_TRUE(socket.permissions() & QFile::WriteOwner);
}

TEST_F(CommandChannel, ASecondCopyLeavesTheRunningCopyItsChannel)
{
    TZEPHLINMSGS second;
    EXPECT_FALSE(second.Listen(ZEPHLINMSGS->ServerPath()));
    EXPECT_EQ(sendFromThread(ZEPHLINMSGS->ServerPath(), "HELLO"), 2);
}

TEST(CommandChannelAbsent, SendingWithoutAProgramAnswersZero)
{
    tsln::test::TempFolder temp;
    EXPECT_EQ(SendZephlinMsgToChannel(temp.file("nobody"), "HELLO", 1000), 0);
}

// The program side of the shutdown test below: serves the channel named in the environment
// until a command ends its event loop.
TSLN_CHILD_ENTRY(CommandChannelProgram)
{
    const QString server = qEnvironmentVariable(ServerEnv);
    TZEPHLINMSGS window;
    if (server.isEmpty() || !window.Listen(server))
        return 2;
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}

TEST(CommandChannelShutdown, ShutdownFromAnotherProcessEndsTheProgram)
{
    tsln::test::TempFolder temp;
    const QString server = temp.file("program");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ServerEnv, server);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(
        QCoreApplication::applicationFilePath(), tsln::test::childArguments("CommandChannelProgram"));
    ASSERT_TRUE(program.waitForStarted());

    int greeting = 0;
    for (int attempt = 0; attempt < 100 && greeting == 0; ++attempt) {
        greeting = SendZephlinMsgToChannel(server, "HELLO", 10000);
        if (greeting == 0)
            program.waitForFinished(100); // gives the program time to open its channel
    }
    EXPECT_EQ(greeting, 2);
    EXPECT_EQ(SendZephlinMsgToChannel(server, "SHUTDOWN", 10000), 1);
    ASSERT_TRUE(program.waitForFinished(30000)) << program.readAll().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(server)) << "the channel goes with the program";
}

// A box of the start-up open when the command arrives, before the program's loop runs, must not
// keep the program running: it ends as it does at any other time.
TEST(CommandChannelShutdown, ShutdownWhileTheStartUpShowsABoxEndsTheProgram)
{
    TZEPHLINMSGS window;
    QDialog box;
    QTimer::singleShot(50, &window, [&window] { window.WMCopyData("SHUTDOWN"); });
    box.exec(); // the command ends the box's loop
    QObject fallback; // ends a loop that the command failed to end, and only in this test
    QTimer::singleShot(10000, &fallback, [] { QCoreApplication::exit(3); });
    EXPECT_EQ(RunEventLoop(), 0);
    QCoreApplication::processEvents(); // the answered exit, with no loop left to end
    // An exit that no application loop took leaves every later dialog's loop ending at once; a
    // loop that starts and ends here takes it, so the tests after this one run as they would alone.
    QTimer::singleShot(0, &fallback, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
