#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class TZephlinConnection;

// A command as sent: COMMAND or COMMAND(ARGUMENT).
struct TZephlinCommand {
    QString Command;
    QString Argument;
};

// The program's command window. Other programs of the same user reach it through a local socket
// (one line of UTF-8 text in, the decimal result code and a line break back); inside the program
// SendZephlinMsg calls the handler directly. Commands run actions, click main-window menu entries,
// open web pages, end the program or answer a greeting.
class TZEPHLINMSGS : public QObject
{
    Q_OBJECT
public:
    explicit TZEPHLINMSGS(QObject* parent = nullptr);
    ~TZEPHLINMSGS() override;

    // Opens the channel, reachable by this user only. False when another running copy of the
    // program already holds it, when something not of this user's own lies at its path, or when
    // it cannot be created.
    bool Listen(const QString& ServerName);
    // The path of the channel's socket; empty when not listening.
    QString ServerPath() const;

    // Handles one command and answers its result code: 1 done (or nothing found to do), 0 not
    // recognised, refused or failed, 2 a greeting. Never throws.
    int WMCopyData(const QString& Text);

    // "COMMAND(ARG)" gives COMMAND in upper case and ARG without its first ")"; text without "("
    // is the command exactly as sent.
    static TZephlinCommand ParseCommand(const QString& Text);

    // What "SHUTDOWN" does: by default, ends the program's event loop once the answer is sent.
    std::function<void()> QuitProgram;

    // Senders connected at once; the oldest idle one makes room for a newcomer.
    static constexpr int MaxConnections = 64;
    // A sender that sends nothing for this long is disconnected (tests shorten it).
    int IdleTimeoutMs = 5000;
    // The longest command line accepted; a longer one closes its connection.
    static constexpr qint64 MaxCommandBytes = 64 * 1024;

private:
    friend class TZephlinConnection;

    int Execute(const TZephlinCommand& Command);
    void acceptConnections();
    void serve(TZephlinConnection* connection);
    void release(TZephlinConnection* connection);

    QString m_serverName;
    QLocalServer* m_server = nullptr;
    QList<TZephlinConnection*> m_connections; // oldest first
};

extern TZEPHLINMSGS* ZEPHLINMSGS;

// Creates the command window once, listening on the user's channel (ZephlinChannelName).
void CreateZEPHLINMSGS(QObject* Owner);

// Runs the program's event loop and answers its exit code. A "SHUTDOWN" that arrived before the
// loop started (while the start-up still showed a box) ends the program here.
int RunEventLoop();
