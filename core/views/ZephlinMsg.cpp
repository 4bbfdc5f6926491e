/*
 * Client side of the command channel. A message goes to the in-process handler when one is set;
 * otherwise it goes over a local socket as one UTF-8 line, and one result line is read back. The
 * channel name comes from an override set by tests, else from the user's private runtime folder
 * and effective user id. Sending checks the owner of the socket file before connecting and the
 * peer's user id after.
 */
#include "core/views/ZephlinMsg.h"

#include "platform/sys/OwnerOnly.h"

#include <QLocalSocket>

#include <optional>

#include <unistd.h>

namespace
{
QString& channelNameOverride()
{
    static QString name;
    return name;
}

std::function<int(const QString&)>& localHandler()
{
    static std::function<int(const QString&)> handler;
    return handler;
}
} // namespace

void SetZephlinLocalHandler(std::function<int(const QString& Msg)> Handler)
{
    localHandler() = std::move(Handler);
}

int SendZephlinMsg(const QString& Msg)
{
    if (localHandler())
        return localHandler()(Msg);
    return SendZephlinMsgToChannel(ZephlinChannelName(), Msg);
}

int SendZephlinMsgToChannel(const QString& ServerName, const QString& Msg, int TimeoutMs)
{
    // A line break would split the message into several commands at the receiver, which reads one
    // command per line.
    if (Msg.contains(QLatin1Char('\n')) || Msg.contains(QLatin1Char('\r')))
        return 0;
    // Commands go only to a listener of this user's own: the socket file and the process behind it.
    if (ServerName.isEmpty() || !tsln::sys::isOwnSocket(ServerName))
        return 0;
    QLocalSocket socket;
    socket.connectToServer(ServerName);
    if (!socket.waitForConnected(TimeoutMs))
        return 0;
    const std::optional<uid_t> listener = tsln::sys::peerUid(socket.socketDescriptor());
    if (!listener || *listener != ::geteuid())
        return 0;
    socket.write(Msg.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(TimeoutMs))
        return 0;
    // This loops because readyRead may arrive with only part of the answer line.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(TimeoutMs))
            return 0;
    }
    bool ok = false;
    const int result = QString::fromUtf8(socket.readLine().trimmed()).toInt(&ok);
    // A non-numeric answer reads as 0, the same as no answer.
    return ok ? result : 0;
}

QString ZephlinChannelName()
{
    if (!channelNameOverride().isEmpty())
        return channelNameOverride();
    // A socket in a folder others can write to could be taken by them before the program starts.
    const QString folder = tsln::sys::privateRuntimeFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/ZEPHLINMSGS-") + QString::number(::geteuid());
}

void SetZephlinChannelNameOverride(const QString& Name)
{
    channelNameOverride() = Name;
}
