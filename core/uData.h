#pragma once

#include "core/uBase.h"
#include "core/uError.h" // ShowError, for the many callers that reach it through here

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

class QComboBox;
class TActionDoc;
class QTextEdit;
class QWidget;

namespace tsln::db {
class Connection;
class DataSource;
class Query;
} // namespace tsln::db

// Raised for input the user has to correct: shown as a plain message, never reported.
class TNonReportableException : public std::runtime_error {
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

// The data module: the main thread's database connection, the shared scratch query, settings
// kept in SYSINFO with their cache, user history, and the helpers every form uses.
class TData : public QObject {
    Q_OBJECT
public:
    explicit TData(QObject* parent = nullptr);
    ~TData() override;

    // Connects to the database file of the settings (or the program folder), loads the actions and
    // the start-up settings. A failure is shown and start-up goes on without a database.
    void DataModuleCreate();
    // Connects to a given file (tests, tools); raises on failure.
    void Connect(const QString& databaseFile);
    // The database file the connection string names: "DBPath" folder, else the program folder.
    static QString DatabaseFileName();

    bool Connected() const { return static_cast<bool>(m_connection); }
    // The connection; a clear exception when there is none.
    tsln::db::Connection& DatabaseConnection() const;
    tsln::db::Connection* ConnectionOrNull() const { return m_connection.get(); }

    tsln::db::Query* TempQuery = nullptr; // always the component, connected or not
    tsln::db::Query* SelSysInfo = nullptr;
    tsln::db::Query* InsSysInfo = nullptr;
    tsln::db::Query* UpdSysInfo = nullptr;
    tsln::db::Query* InsUserHistory = nullptr;

    int UserCount();

    // Loads the enabled navigation actions of DOCUMENT into ActionDocList with their pictures.
    void LoadActions();
    // The dispatcher every action runs: opens the action's form, embedded or alone.
    void actNodeActionExecute(TActionDoc* Doc);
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

    // Fills a parameter named CurrentUserId of every query that opens through the data module.
    void TempQueryBeforeOpen(tsln::db::Query& DataSet);

private:
    void LoadSettings();
    std::vector<TSysInfoItem>::iterator findCached(const QString& upperKey);
    void requireCache() const;

    std::unique_ptr<tsln::db::Connection> m_connection;
    std::unique_ptr<std::vector<TSysInfoItem>> m_settingsCache; // null until connected
};

extern TData* Data;
// Open forms embedded in the main window: the list only refers to them.
extern QList<QPointer<QWidget>> OpenForms;
// False while a wizard exists: errors are then shown plainly, not offered as reports.
extern bool ReportErrors;

// Form classes by registered name (the class name without its leading "T"); lookups ignore case.
struct TFormRegistration {
    TFormClass FormClass;
    QString Alias;
};
void RegisterForm(const TFormClass& FormClass, const QString& Alias = QString());
const TFormRegistration* FindRegisteredForm(const QString& Name);
void ClearFormRegistry();

QWidget* FindOpenForm(const QString& ClassName);
void AddOpenForm(QWidget* Form);
void RemoveOpenForm(QWidget* Form);
void CloseAllOpenForms();

// A new scratch query on the data module's connection that fills CurrentUserId; the caller owns it.
std::unique_ptr<tsln::db::Query> NewTempQuery();
void ResetTempQuery();
void SetCurrentUserParam(tsln::db::Query& Query);
void SetUserIdField(tsln::db::Query& DataSet);
// Re-reads the data set and returns to the row it was on (by the first field's value).
void RefreshKeepPosition(tsln::db::Query& DataSet);
// Phone, zip and date masks by field name.
void SetEditMasks(tsln::db::Query& DataSet);
void GetResolvedTitle(int ResolvedId, QString& Title);

void LoadRichText(QTextEdit* RichEdit, const QByteArray& Text);
void CenterHorizontally(QWidget* Control);
void FillCombo(QComboBox* Combo, tsln::db::Query& DataSet, const QString& FirstItem = QString());
int ComboSelectedId(const QComboBox* Combo);
void SelectComboById(QComboBox* Combo, int Id);
