#include "tests/core/MainWindowFixture.h"
#include "tests/core/MainWindowProbes.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"

#include "platform/sys/OwnerOnly.h"
#include "tests/support/GuiHelpers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <dirent.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tsln;
using tsln::test::MainWindowFixture;
using tsln::test::registerFormAs;
using tsln::test::ScopedEnv;

namespace
{
QList<int>& openedDocs = tsln::test::probeLog.docs;
QStringList& openedUrls = tsln::test::probeLog.urls;

// Runs a sender's work on a thread of its own while this thread keeps serving the channel.
template <typename Work> auto inClientThread(Work work)
{
    std::atomic<bool> done = false;
    decltype(work()) result {};
    std::thread client([&] {
        result = work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    client.join();
    return result;
}

int sendFromThread(const QString& server, const QByteArray& command)
{
    return inClientThread([&] { return SendZephlinMsgToChannel(server, QString::fromUtf8(command), 10000); });
}

// Serves events until the condition holds; false when it did not within ten seconds.
bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A sender that speaks to the socket directly, as any program of the user could: blocking calls,
// so it lives on a client thread.
class RawSender
{
public:
    explicit RawSender(const QString& path)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawSender()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawSender(const RawSender&) = delete;
    RawSender& operator=(const RawSender&) = delete;

    bool connected() const { return m_fd >= 0; }

    // False when the channel closed the connection before everything was written.
    bool send(const QByteArray& data)
    {
        for (qsizetype written = 0; written < data.size();) {
            const ssize_t n
                = ::send(m_fd, data.constData() + written, size_t(data.size() - written), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            written += n;
        }
        return true;
    }

    // What the channel sends until it closes the connection (or, for safety, stays silent for ten
    // seconds: then timedOut is set).
    QByteArray readUntilClosed()
    {
        QByteArray received;
        for (;;) {
            pollfd ready { m_fd, POLLIN, 0 };
            if (::poll(&ready, 1, 10000) <= 0) {
                timedOut = true;
                return received;
            }
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return received;
            received.append(buffer, n);
        }
    }

    // Reads until count answer lines have come.
    QByteArray readLines(int count)
    {
        QByteArray received;
        while (received.count('\n') < count) {
            pollfd ready { m_fd, POLLIN, 0 };
            char buffer[256];
            if (::poll(&ready, 1, 10000) <= 0)
                break;
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            received.append(buffer, n);
        }
        return received;
    }

    bool timedOut = false;

private:
    int m_fd;
};

int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Lowers this process's limit of open files for its lifetime, as a desktop session's limit is.
class FileLimit
{
public:
    explicit FileLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min(limit, m_saved.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    FileLimit(const FileLimit&) = delete;
    FileLimit& operator=(const FileLimit&) = delete;

private:
    rlimit m_saved {};
};

constexpr uid_t OtherUser = 65534;
const char* const UserRequired = "You must enter a User before using this feature.";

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
        { "ACTIONBYDOCID(4242)", 0, {}, {}, nullptr, 0 }, // no such action: not done
        { "ACTIONBYDOCID(60)", 0, {}, {}, "You must enter a User before using this feature.", 0 },
        { "ACTIONBYDOCTITLE(Credit Improvement Center)", 1, { 58 }, {}, nullptr, 0 },
        { "ACTIONBYDOCTITLE(credit improvement center)", 0, {}, {}, nullptr, 0 },
        { "MENUITEMBYNAME(NoSuchEntry)", 0, {}, {}, nullptr, 0 },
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

// Senders that misbehave: each case must leave the program running and its channel answering.
class MisbehavingSenders : public CommandChannel
{
public:
    // Connections the channel holds to senders that are still there.
    int connectedSenders() const
    {
        int count = 0;
        for (const QLocalSocket* socket : ZEPHLINMSGS->findChildren<QLocalSocket*>())
            count += socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
        return count;
    }

    // The sender asks for something that opens a box, and goes away without waiting for the
    // answer; the box is then answered with OK or ended by SHUTDOWN from another sender.
    void goneDuringABox(bool endedByShutdown)
    {
        bool boxOpened = false;
        bool boxDone = false;
        // The command's box runs an event loop of its own, as the real message box does. (The
        // window's own start-up questions, meanwhile, are answered at once.)
        ui::setMessageAnswerer([&](const ui::ShownMessage& m) {
            messages.push_back(m);
            if (m.text != QLatin1String(UserRequired) || std::exchange(boxOpened, true))
                return nextAnswer;
            QDialog box;
            box.setObjectName(QStringLiteral("commandBox"));
            box.exec();
            boxDone = true;
            return ui::Answer::Ok;
        });
        ZEPHLINMSGS->QuitProgram = [this] {
            ++quits;
            // Ending the program ends the loop of the box that is open.
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->reject();
        };
        int shutdownAnswer = -1;
        int greetingDuringBox = -1;
        tsln::test::onNextModal([&](QWidget* modal) {
            EXPECT_TRUE(waitUntil([&] { return connectedSenders() == 0; })) << "the sender has gone";
            greetingDuringBox = sendFromThread(path, "HELLO");
            if (endedByShutdown)
                shutdownAnswer = sendFromThread(path, "SHUTDOWN");
            else
                static_cast<QDialog*>(modal)->accept();
        });
        const bool sent = inClientThread([&] {
            RawSender sender(path);
            return sender.send("ACTIONBYDOCID(60)\n");
        });
        EXPECT_TRUE(sent);
        EXPECT_TRUE(waitUntil([&] { return boxDone; }));
        EXPECT_TRUE(shown(UserRequired));
        EXPECT_EQ(greetingDuringBox, 2) << "the channel answers others while the box is open";
        EXPECT_EQ(shutdownAnswer, endedByShutdown ? 1 : -1);
        EXPECT_EQ(quits, endedByShutdown ? 1 : 0);
        // The freed connection goes once its command is done.
        EXPECT_TRUE(waitUntil([] { return ZEPHLINMSGS->findChildren<QLocalSocket*>().isEmpty(); }));
    }

    void goneDuringABoxThenOk() { goneDuringABox(false); }
    void goneDuringABoxThenShutdown() { goneDuringABox(true); }

    // Lines that are no command, in one connection: each is answered 0, in order.
    void garbage()
    {
        const QList<QByteArray> lines = {
            QByteArray("\x00\x01\xff\xfe", 4),
            "((((((",
            ")",
            "\r",
            "",
            "ACTIONBYDOCID(99999999999999999999)",
            "WEB(\x80\x81\xc3)",
            QByteArray("HELLO\x00", 6),
            "HELLO HELLO",
        };
        const QByteArray answers = inClientThread([&] {
            RawSender sender(path);
            sender.send(lines.join('\n') + '\n');
            return sender.readLines(int(lines.size()));
        });
        EXPECT_EQ(answers, QByteArray("0\n").repeated(lines.size()));
    }

    // A line of a mebibyte, with and without its line break: refused, the connection closed.
    void mebibyteLines()
    {
        for (const bool lineBreak : { false, true }) {
            SCOPED_TRACE(lineBreak ? "with a line break" : "without a line break");
            const QByteArray line = "WEB(https://www.example.com/" + QByteArray(1024 * 1024, 'a') + ")"
                + (lineBreak ? "\n" : "");
            bool timedOut = true;
            const QByteArray answer = inClientThread([&] {
                RawSender sender(path);
                sender.send(line); // may fail part-way: the channel has closed the connection
                QByteArray received = sender.readUntilClosed();
                timedOut = sender.timedOut;
                return received;
            });
            EXPECT_FALSE(timedOut) << "the channel closes the connection";
            EXPECT_EQ(answer, QByteArray());
            EXPECT_TRUE(openedUrls.isEmpty());
        }
    }

    // More idle senders than a desktop session's limit of open files would allow the program to
    // hold: the oldest make room, and the channel keeps listening.
    void manyIdleSenders()
    {
        constexpr int senders = 1100;
        const FileLimit limit(rlim_t(openFiles() + senders + TZEPHLINMSGS::MaxConnections + 32));
        std::vector<std::unique_ptr<RawSender>> idle;
        const int connected = inClientThread([&] {
            int count = 0;
            for (int i = 0; i < senders; ++i) {
                idle.push_back(std::make_unique<RawSender>(path));
                count += idle.back()->connected() ? 1 : 0;
            }
            return count;
        });
        EXPECT_EQ(connected, senders);
        EXPECT_EQ(sendFromThread(path, "HELLO"), 2) << "answered while the idle senders are connected";
        EXPECT_LE(connectedSenders(), TZEPHLINMSGS::MaxConnections);
        idle.clear();
    }

    // A sender that connects and says nothing is disconnected after a while.
    void silentSender()
    {
        ZEPHLINMSGS->IdleTimeoutMs = 50;
        bool timedOut = true;
        const QByteArray answer = inClientThread([&] {
            RawSender sender(path);
            QByteArray received = sender.readUntilClosed();
            timedOut = sender.timedOut;
            return received;
        });
        ZEPHLINMSGS->IdleTimeoutMs = 5000;
        EXPECT_FALSE(timedOut) << "the channel closed the idle connection";
        EXPECT_EQ(answer, QByteArray());
    }

    // Without a runtime folder, another user has taken the fallback folder's name and listens in
    // it: the program neither uses that folder nor sends to the listener, nor removes it.
    void foreignListenerOnTheFallbackPath()
    {
        const QString tmp = temp.file(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(tmp));
        const ScopedEnv noRuntime("XDG_RUNTIME_DIR", QString());
        const ScopedEnv tmpDir("TMPDIR", tmp);
        const QString folder = tmp + QStringLiteral("/tessaline-") + QString::number(::geteuid());
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString socketPath = folder + QStringLiteral("/ZEPHLINMSGS-") + QString::number(::geteuid());
        QLocalServer foreign;
        foreign.setSocketOptions(QLocalServer::WorldAccessOption);
        ASSERT_TRUE(foreign.listen(socketPath));
        int received = 0;
        QObject::connect(&foreign, &QLocalServer::newConnection, [&] { ++received; });
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), OtherUser, OtherUser), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(socketPath).constData(), OtherUser, OtherUser), 0);

        SetZephlinChannelNameOverride(QString());
        EXPECT_EQ(ZephlinChannelName(), QString()) << "no channel in a folder of another user";
        SetZephlinChannelNameOverride(channel);
        EXPECT_EQ(sendFromThread(socketPath, "HELLO"), 0);
        TZEPHLINMSGS second;
        EXPECT_FALSE(second.Listen(socketPath));
        QCoreApplication::processEvents();
        EXPECT_EQ(received, 0) << "nothing reached the other user's listener";
        EXPECT_TRUE(QFileInfo::exists(socketPath));

        // The same listener in a folder of the user's own is not trusted either.
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), ::geteuid(), ::getegid()), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        EXPECT_EQ(sendFromThread(socketPath, "HELLO"), 0);
        EXPECT_FALSE(second.Listen(socketPath));
        QCoreApplication::processEvents();
        EXPECT_EQ(received, 0);
    }

    QString path;
};

TEST_F(MisbehavingSenders, NeitherCrashTheProgramNorSilenceItsChannel)
{
    path = ZEPHLINMSGS->ServerPath();
    ASSERT_FALSE(path.isEmpty());
    const struct {
        const char* name;
        void (MisbehavingSenders::*attack)();
    } cases[] = {
        { "sender gone during a box, then OK", &MisbehavingSenders::goneDuringABoxThenOk },
        { "sender gone during a box, then SHUTDOWN", &MisbehavingSenders::goneDuringABoxThenShutdown },
        { "garbage lines", &MisbehavingSenders::garbage },
        { "lines of a mebibyte", &MisbehavingSenders::mebibyteLines },
        { "1,100 idle senders", &MisbehavingSenders::manyIdleSenders },
        { "a sender that says nothing", &MisbehavingSenders::silentSender },
        { "a foreign listener on the fallback path", &MisbehavingSenders::foreignListenerOnTheFallbackPath },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        openedUrls.clear();
        quits = 0;
        (this->*c.attack)();
        ui::setMessageAnswerer([this](const ui::ShownMessage& m) {
            messages.push_back(m);
            return nextAnswer;
        });
        EXPECT_EQ(ZEPHLINMSGS->ServerPath(), path);
        EXPECT_EQ(sendFromThread(path, "HELLO"), 2) << "the channel still answers";
    }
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
    tsln::test::startChild(program, QStringLiteral("CommandChannelProgram"), { { ServerEnv, server } });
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
