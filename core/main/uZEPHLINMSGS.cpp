#include "core/main/uZEPHLINMSGS.h"

#include "core/views/WebAddress.h"
#include "core/views/ZephlinMsg.h"
#include "core/data/uData.h"
#include "core/main/uMain.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/sys/OwnerOnly.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

#include <unistd.h>

TZEPHLINMSGS* ZEPHLINMSGS = nullptr;

namespace
{
bool shutdownRequested = false;

// Runs the work of a command that looks something up: a target not found, or any failure,
// answers 0. The user has been told of a refusal already; other errors are reported rather than lost.
int lookUpAndRun(const std::function<bool()>& work)
{
    try {
        return work() ? 1 : 0;
    } catch (...) {
        tsln::ui::Application::handleException(std::current_exception());
        return 0;
    }
}
// Runs the action when there is one; false when none was found.
bool runAction(TActionDoc* action)
{
    if (!action)
        return false;
    Data->actNodeActionExecute(action);
    return true;
}
} // namespace

// One sender's connection. A command may open a modal box whose event loop sees the sender go
// away, so the connection is freed only by the channel and never while its command runs. Commands
// run from a queued call, not inside the socket's own signals.
class TZephlinConnection : public QObject
{
public:
    TZephlinConnection(QLocalSocket* socket, TZEPHLINMSGS* channel)
        : QObject(channel)
        , Socket(socket)
        , m_channel(channel)
    {
        socket->setParent(this);
        Idle.setSingleShot(true);
        connect(&Idle, &QTimer::timeout, this, [this] {
            if (!Busy && !Scheduled)
                Socket->abort();
        });
        connect(socket, &QLocalSocket::readyRead, this, &TZephlinConnection::schedule);
        connect(socket, &QLocalSocket::disconnected, this, [this] {
            Gone = true;
            schedule();
        });
        Idle.start(channel->IdleTimeoutMs);
    }

    void schedule()
    {
        if (Busy || Scheduled)
            return;
        Scheduled = true;
        QMetaObject::invokeMethod(
            this, [this] { m_channel->serve(this); }, Qt::QueuedConnection);
    }

    QLocalSocket* const Socket;
    QTimer Idle;
    bool Busy = false; // its command is running
    bool Scheduled = false; // a call of serve is on its way
    bool Gone = false; // the sender has disconnected

private:
    TZEPHLINMSGS* m_channel;
};

TZEPHLINMSGS::TZEPHLINMSGS(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ZEPHLINMSGS"));
    QuitProgram = [] {
        // An exit before the program's loop has started would be forgotten by it: remembered.
        shutdownRequested = true;
        // Queued, so that the answer leaves before the loop ends.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    };
    if (!ZEPHLINMSGS) {
        ZEPHLINMSGS = this;
        SetZephlinLocalHandler([this](const QString& Msg) { return WMCopyData(Msg); });
    }
}

TZEPHLINMSGS::~TZEPHLINMSGS()
{
    if (ZEPHLINMSGS == this) {
        ZEPHLINMSGS = nullptr;
        SetZephlinLocalHandler(nullptr);
    }
}

bool TZEPHLINMSGS::Listen(const QString& ServerName)
{
    delete m_server;
    m_server = nullptr;
    if (ServerName.isEmpty() || !QDir::isAbsolutePath(ServerName))
        return false;
    if (tsln::sys::pathEntryExists(ServerName)) {
        // Only a socket of this user's own can be another copy of the program or one left behind;
        // anything else was put there by someone else: neither asked nor removed.
        if (!tsln::sys::isOwnSocket(ServerName))
            return false;
        // Another copy of the program answers there: leave it its channel. (Listening would
        // replace its socket file.)
        QLocalSocket probe;
        probe.connectToServer(ServerName);
        if (probe.waitForConnected(1000))
            return false;
        // A socket left behind by a program that ended without cleaning up.
        QLocalServer::removeServer(ServerName);
    }

    m_server = new QLocalServer(this);
    // Only this user may send commands: the socket file is created for its owner alone.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(ServerName))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &TZEPHLINMSGS::acceptConnections);
    return true;
}

QString TZEPHLINMSGS::ServerPath() const
{
    return m_server && m_server->isListening() ? m_server->fullServerName() : QString();
}

void TZEPHLINMSGS::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // The socket file keeps others out; the sender's own id is checked as well.
        const std::optional<uid_t> peer = tsln::sys::peerUid(socket->socketDescriptor());
        if (!peer || *peer != ::geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Senders that connect and say nothing must not use up the program's files: the oldest
        // idle one makes room.
        if (m_connections.size() >= MaxConnections) {
            const auto idle = std::find_if(m_connections.begin(), m_connections.end(),
                [](const TZephlinConnection* c) { return !c->Busy && !c->Scheduled; });
            if (idle == m_connections.end()) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            TZephlinConnection* oldest = *idle;
            oldest->Socket->abort();
            release(oldest);
        }
        m_connections.append(new TZephlinConnection(socket, this));
        m_connections.last()->schedule();
    }
}

void TZEPHLINMSGS::serve(TZephlinConnection* connection)
{
    connection->Scheduled = false;
    QPointer<TZEPHLINMSGS> self(this);
    QPointer<TZephlinConnection> guard(connection);
    QLocalSocket* socket = connection->Socket;
    connection->Busy = true;
    connection->Idle.stop();
    bool refused = false;
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(MaxCommandBytes + 1);
        if (!line.endsWith('\n')) {
            refused = true;
            break;
        }
        const int result = WMCopyData(QString::fromUtf8(line.chopped(1)).remove(QLatin1Char('\r')));
        if (!self || !guard)
            return; // the channel itself was closed meanwhile
        if (socket->state() == QLocalSocket::ConnectedState) {
            socket->write(QByteArray::number(result) + '\n');
            socket->flush();
        }
    }
    if (socket->bytesAvailable() > MaxCommandBytes)
        refused = true;
    connection->Busy = false;
    if (refused)
        socket->abort();
    if (refused || connection->Gone || socket->state() != QLocalSocket::ConnectedState)
        release(connection);
    else
        connection->Idle.start(IdleTimeoutMs);
}

void TZEPHLINMSGS::release(TZephlinConnection* connection)
{
    // A running or announced command still uses it; serve releases it once done.
    if (connection->Busy || connection->Scheduled)
        return;
    if (m_connections.removeOne(connection))
        connection->deleteLater();
}

TZephlinCommand TZEPHLINMSGS::ParseCommand(const QString& Text)
{
    const qsizetype open = Text.indexOf(QLatin1Char('('));
    if (open < 0)
        return { Text, QString() };
    QString argument = Text.mid(open + 1);
    const qsizetype close = argument.indexOf(QLatin1Char(')'));
    if (close >= 0)
        argument.remove(close, 1);
    return { Text.left(open).toUpper(), argument };
}

int TZEPHLINMSGS::WMCopyData(const QString& Text)
{
    try {
        if (frmMain)
            frmMain->BringToFront();
        return Execute(ParseCommand(Text));
    } catch (...) {
        tsln::ui::Application::handleException(std::current_exception());
        return 1;
    }
}

int TZEPHLINMSGS::Execute(const TZephlinCommand& Command)
{
    const QString& command = Command.Command;
    const QString& argument = Command.Argument;
    if (command == QLatin1String("ACTIONBYDOCID")) {
        bool number = false;
        const int id = argument.toInt(&number);
        if (!number)
            return 0;
        return lookUpAndRun([id] { return runAction(FindActionByDocId(id)); });
    }
    if (command == QLatin1String("ACTIONBYDOCTITLE"))
        return lookUpAndRun([&argument] { return runAction(FindActionByTitle(argument)); });
    if (command == QLatin1String("MENUITEMBYNAME"))
        return lookUpAndRun([&argument] { return frmMain && frmMain->ClickMenuItem(argument); });
    if (command == QLatin1String("WEB")) {
        // Other programs may send any text: only web pages open.
        if (!IsWebAddress(argument))
            return 0;
        try {
            OpenWebAddress(argument);
        } catch (...) {
            tsln::ui::Application::handleException(std::current_exception());
        }
        return 1;
    }
    if (command == QLatin1String("SHUTDOWN")) {
        if (QuitProgram)
            QuitProgram();
        return 1;
    }
    if (command == QLatin1String("HELLO"))
        return 2;
    return 0;
}

void CreateZEPHLINMSGS(QObject* Owner)
{
    if (ZEPHLINMSGS)
        return;
    auto* window = new TZEPHLINMSGS(Owner);
    window->Listen(ZephlinChannelName());
}

int RunEventLoop()
{
    if (std::exchange(shutdownRequested, false))
        return 0;
    const int code = QCoreApplication::exec();
    shutdownRequested = false;
    return code;
}
