#include "core/uZEPHLINMSGS.h"

#include "core/WebAddress.h"
#include "core/ZephlinMsg.h"
#include "core/uData.h"
#include "core/uMain.h"
#include "core/uTSLNActionDoc.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <utility>

TZEPHLINMSGS* ZEPHLINMSGS = nullptr;

namespace
{
// A command is a short line; anything longer is not from a well-behaved sender.
const qint64 MaxCommandBytes = 64 * 1024;
const char* const BusyProperty = "tslnCommandBusy";
bool shutdownRequested = false;

// Runs the work of a command that looks something up: any failure answers 0. The user has been
// told of a refusal already; other errors are reported rather than lost.
int lookUpAndRun(const std::function<void()>& work)
{
    try {
        work();
        return 1;
    } catch (...) {
        tsln::ui::Application::handleException(std::current_exception());
        return 0;
    }
}
} // namespace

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
    if (!ZEPHLINMSGS)
        ZEPHLINMSGS = this;
}

TZEPHLINMSGS::~TZEPHLINMSGS()
{
    if (ZEPHLINMSGS == this)
        ZEPHLINMSGS = nullptr;
}

bool TZEPHLINMSGS::Listen(const QString& ServerName)
{
    delete m_server;
    m_server = nullptr;
    // Another copy of the program answers there: leave it its channel. (Listening would replace
    // its socket file.)
    QLocalSocket probe;
    probe.connectToServer(ServerName);
    if (probe.waitForConnected(1000))
        return false;
    // A socket left behind by a program that ended without cleaning up.
    QLocalServer::removeServer(ServerName);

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
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readCommands(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readCommands(socket);
    }
}

void TZEPHLINMSGS::readCommands(QLocalSocket* socket)
{
    // A command may open a modal window whose event loop delivers more data from the same
    // sender: it waits until the running command has answered.
    if (socket->property(BusyProperty).toBool())
        return;
    QPointer<QLocalSocket> guard(socket);
    socket->setProperty(BusyProperty, true);
    while (guard && guard->canReadLine()) {
        const QByteArray line = guard->readLine(MaxCommandBytes + 1);
        if (!line.endsWith('\n')) {
            guard->abort();
            return;
        }
        const int result = WMCopyData(QString::fromUtf8(line.chopped(1)).remove(QLatin1Char('\r')));
        if (!guard)
            return;
        guard->write(QByteArray::number(result) + '\n');
        guard->flush();
    }
    if (!guard)
        return;
    if (guard->bytesAvailable() > MaxCommandBytes)
        guard->abort();
    else
        guard->setProperty(BusyProperty, false);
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
        return lookUpAndRun([id] {
            if (TActionDoc* action = FindActionByDocId(id))
                Data->actNodeActionExecute(action);
        });
    }
    if (command == QLatin1String("ACTIONBYDOCTITLE")) {
        return lookUpAndRun([&argument] {
            if (TActionDoc* action = FindActionByTitle(argument))
                Data->actNodeActionExecute(action);
        });
    }
    if (command == QLatin1String("MENUITEMBYNAME")) {
        return lookUpAndRun([&argument] {
            if (frmMain)
                frmMain->ClickMenuItem(argument);
        });
    }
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
