#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

class TActionDoc;
class QThread;
class QWidget;

namespace tsln::db
{
class Connection;
class DataSource;
class Query;
} // namespace tsln::db

// Raised for input the user has to correct: shown as a plain message, never reported.
class TNonReportableException : public std::runtime_error
{
public:
    explicit TNonReportableException(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// One SYSINFO row as read into the settings cache.
struct TSysInfoItem {
    int AppId = 0;
    int UserId = 0;
    QString InfoKey;
    QString InfoValue;
};

// The data module: the main thread's database connection, settings kept in SYSINFO with their
// cache, and user history. The forms, their registry and the dispatcher are units of their own
// (FormRegistry), and each caller reads through a short-lived query of its own.
class TData : public QObject
{
    Q_OBJECT
public:
    explicit TData(QObject* parent = nullptr);
    ~TData() override;

    // Connects to the database file (see PrepareDatabaseFile), loads the actions and the start-up
    // settings. A failure is shown and start-up goes on without a database. When a killed run
    // left a long write-ahead log, reading it back takes a while: it is done on a worker thread,
    // Opening() is true meanwhile (nothing may use the database), and DatabaseOpened follows.
    void DataModuleCreate();
    bool Opening() const { return m_opening; }
    // Connects to a given file (tests, tools); raises on failure.
    void Connect(const QString& databaseFile);
    // The database file: in the "DBPath" folder, else in the user's data folder.
    static QString DatabaseFileName();
    // The database file, brought to this build's schema. Without "DBPath" a file an earlier build
    // kept beside the program is moved into the user's data folder, and on the first start the file
    // is created there; a missing file in the "DBPath" folder is an error, never a new empty one.
    static QString PrepareDatabaseFile();

    bool Connected() const { return static_cast<bool>(m_connection); }
    // The connection; a clear exception when there is none.
    tsln::db::Connection& DatabaseConnection() const;
    tsln::db::Connection* ConnectionOrNull() const { return m_connection.get(); }

    tsln::db::Query* SelSysInfo = nullptr;
    tsln::db::Query* InsSysInfo = nullptr;
    tsln::db::Query* UpdSysInfo = nullptr;
    tsln::db::Query* InsUserHistory = nullptr;

    int UserCount();

    // Loads the enabled navigation actions of DOCUMENT into ActionDocList with their pictures.
    void LoadActions();
    // The dispatcher every action runs: opens the action's form, embedded or alone. The form
    // registry (core/forms/FormRegistry) registers it; without one an action does nothing.
    void actNodeActionExecute(TActionDoc* Doc);
    using ActionDispatcher = void (*)(TActionDoc* Doc, QWidget* MainPanel);
    static void SetActionDispatcher(ActionDispatcher Dispatcher);
    // The main window's panel that embedded forms live in.
    QPointer<QWidget> MainPanel;
    QList<QPixmap> TreeViewImages;
    QList<QPixmap> ButtonImages; // 40 x 40

    // Settings (SYSINFO, APPID 1). UserId is stored with new rows; lookups ignore it.
    void GetSetting(const QString& Key, const QString& Default, int UserId, QString& Value);
    QString GetSetting(const QString& Key, const QString& Default = QString());
    void SetSetting(const QString& Key, const QString& Value, int UserId = 0);

    void AddUserHistory(const QString& ItemType, int ItemId, const QString& Title, const QString& Descr);

    // The exception hook: a non-reportable error, or any error while reporting is off, is a plain
    // message; every other one goes to the error dialog.
    static void ApplicationEvents1Exception(std::exception_ptr error);

signals:
    // The database that was opening is connected, or the failure to connect has been shown.
    void DatabaseOpened();

private:
    void OpenAfterLogRecovery(const QString& file);
    void ConnectAndLoad();
    void LoadSettings();
    std::vector<TSysInfoItem>::iterator findCached(const QString& upperKey);
    void requireCache() const;

    std::unique_ptr<tsln::db::Connection> m_connection;
    std::unique_ptr<std::vector<TSysInfoItem>> m_settingsCache; // null until connected
    std::unique_ptr<QThread> m_logRecovery;
    bool m_opening = false;
};

extern TData* Data;
// False while a wizard exists: errors are then shown plainly, not offered as reports.
extern bool ReportErrors;

// A new query on the data module's connection that fills CurrentUserId; the caller owns it.
std::unique_ptr<tsln::db::Query> NewTempQuery();
void SetCurrentUserParam(tsln::db::Query& Query);
void SetUserIdField(tsln::db::Query& DataSet);
// Re-reads the data set and returns to the row it was on (by the first field's value).
void RefreshKeepPosition(tsln::db::Query& DataSet);
// Phone, zip and date masks by field name.
void SetEditMasks(tsln::db::Query& DataSet);
void GetResolvedTitle(int ResolvedId, QString& Title);
