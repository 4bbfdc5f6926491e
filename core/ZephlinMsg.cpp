/*
 * Sends a one-line text message to a local-socket server and returns the integer the server
 * answers on a line of its own, 0 on any failure. When the ZEPHLINMSGS object exists in this
 * process, the message goes to it instead. The channel name is a per-user path in the runtime
 * folder, or the temp folder, unless a test sets an override.
 */
#include "core/ZephlinMsg.h"

#include "core/uZEPHLINMSGS.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace
{
QString& channelNameOverride()
{
    static QString name;
    return name;
}
} // namespace

int SendZephlinMsg(const QString& Msg)
{
    if (ZEPHLINMSGS)
        return ZEPHLINMSGS->WMCopyData(Msg);
    return SendZephlinMsgToChannel(ZephlinChannelName(), Msg);
}

int SendZephlinMsgToChannel(const QString& ServerName, const QString& Msg, int TimeoutMs)
{
    // A line break ends the message, so text that holds one cannot be framed and gives 0.
    if (Msg.contains(QLatin1Char('\n')) || Msg.contains(QLatin1Char('\r')))
        return 0;
    QLocalSocket socket;
    socket.connectToServer(ServerName);
    if (!socket.waitForConnected(TimeoutMs))
        return 0;
    socket.write(Msg.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(TimeoutMs))
        return 0;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(TimeoutMs))
            return 0;
    }
    bool ok = false;
    const int result = QString::fromUtf8(socket.readLine().trimmed()).toInt(&ok);
    return ok ? result : 0;
}

QString ZephlinChannelName()
{
    if (!channelNameOverride().isEmpty())
        return channelNameOverride();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/ZEPHLINMSGS-") + QString::number(::getuid());
}

void SetZephlinChannelNameOverride(const QString& Name)
{
    channelNameOverride() = Name;
}
