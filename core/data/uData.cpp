/*
 * Holds the data module: it opens the database file, brings it to the current schema, and first
 * reads back a long write-ahead log on a worker thread when there is one. It then loads the
 * navigation actions and start-up settings, and serves SYSINFO settings through an in-memory cache
 * filled on the first read. Connect binds the four prepared queries to the connection and creates
 * the empty cache, and settings calls made before that raise. SetSetting writes the database
 * before it touches the cache. The free helpers at the end build short-lived queries on the same
 * connection and fill in the current user's id.
 */
#include "core/data/uData.h"

#include "core/data/Clock.h"
#include "core/data/uConsts.h"
#include "core/data/ErrorReporting.h"
#include "core/data/uMy.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SettingsStore.h"
#include "platform/sys/UserDataFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/FieldCheck.h"
#include "platform/ui/MessageBox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <cstdio>

using tsln::db::Query;

// The destructor clears this only while it still points at the object being destroyed.
TData* Data = nullptr;
bool ReportErrors = true;

namespace
{
// Every settings row this module reads or writes carries this APPID, so SYSINFO rows of other
// applications are never loaded.
const int AppId = 1;
const QString DatabaseName = QStringLiteral("TSLN.MDB");

// The query starts without a connection; Connect gives one to each of the four made in the
// constructor.
Query* makeQuery(QObject* owner, const QString& name, const QStringList& sql)
{
    auto* query = new Query(nullptr, owner);
    query->SetName(name);
    query->SetSQL(sql);
    return query;
}

} // namespace

TData::TData(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Data"));
    // Keys are compared upper-cased on the table side, so SetSetting binds the key already
    // upper-cased.
    SelSysInfo = makeQuery(this, QStringLiteral("SelSysInfo"),
        { QStringLiteral("select * from sysinfo"),
            QStringLiteral("where userid = :userid and appid = :appid and UCase(infokey)=:infokey") });
    InsSysInfo = makeQuery(this, QStringLiteral("InsSysInfo"),
        { QStringLiteral("INSERT INTO SYSINFO"),
            QStringLiteral("VALUES( :APPID, :USERID, :INFOKEY, :INFOVALUE)") });
    UpdSysInfo = makeQuery(this, QStringLiteral("UpdSysInfo"),
        { QStringLiteral("UPDATE SYSINFO SET INFOVALUE = :INFOVALUE"),
            QStringLiteral("WHERE APPID = :APPID AND USERID = :USERID AND UCase(INFOKEY) = :INFOKEY") });
    InsUserHistory = makeQuery(this, QStringLiteral("InsUserHistory"),
        { QStringLiteral("INSERT INTO USERHISTORY"),
            QStringLiteral("(USERID,ITEMID,TYPE,TITLE,DESCR,ITEMDATE)"), QStringLiteral("VALUES"),
            QStringLiteral("(:CURRENTUSERID,:ITEMID,:TYPE,:TITLE,:DESCR,:ITEMDATE)") });
    // From here on, unhandled exceptions reach ApplicationEvents1Exception; the destructor unsets
    // the hook again.
    tsln::ui::Application::setExceptionHook(&TData::ApplicationEvents1Exception);
}

TData::~TData()
{
    if (m_logRecovery)
        m_logRecovery->wait(); // SQLite keeps the file whole if it stops, but the thread must end first
    tsln::ui::Application::setExceptionHook(nullptr);
    if (Data == this)
        Data = nullptr;
}

namespace
{
QString dbPathSetting()
{
    // Without My, the setting reads as empty, which selects the default folder.
    if (!My)
        return {};
    My->OpenAppKey();
    const QString folder = My->GetRegistry().value(QStringLiteral("DBPath")).toString();
    My->CloseRegistry();
    return folder;
}
} // namespace

QString TData::DatabaseFileName()
{
    // DBPath is read afresh on each call, so a changed setting takes effect at the next open.
    return tsln::sys::databaseFolder(dbPathSetting()) + DatabaseName;
}

QString TData::PrepareDatabaseFile()
{
    const QString file = DatabaseFileName();
    const QString schema = tsln::sys::programFolder() + QStringLiteral("db");
    // Carrying over and creating happen only without DBPath, so a configured folder never receives
    // a new empty file.
    if (dbPathSetting().isEmpty()) {
        const QString moved = tsln::sys::carryOverDatabase(tsln::sys::executableFolder() + DatabaseName, file);
        // A non-empty answer is printed to standard error; an empty one means there was nothing to
        // report.
        if (!moved.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(moved));
        if (!QFileInfo::exists(file))
            tsln::db::createDatabase(file, schema);
    }
    // The upgrade runs on every start, whichever branch found or made the file.
    tsln::db::upgradeDatabase(file, schema);
    return file;
}

void TData::Connect(const QString& databaseFile)
{
    // If openExisting raises, the assignment never happens, so the previous connection and cache
    // stay as they were.
    m_connection = tsln::db::Connection::openExisting(databaseFile);
    for (Query* query : { SelSysInfo, InsSysInfo, UpdSysInfo, InsUserHistory })
        query->SetConnection(m_connection.get());
    // A new empty cache, so the next GetSetting reads SYSINFO from this file and not from an
    // earlier one.
    m_settingsCache = std::make_unique<std::vector<TSysInfoItem>>();
}

void TData::DataModuleCreate()
{
    const QString file = DatabaseFileName();
    // Example: a run that was killed and left a long log takes the worker path, while a clean run
    // connects at once on this thread.
    if (tsln::db::Connection::hasLongLog(file))
        OpenAfterLogRecovery(file);
    else
        ConnectAndLoad();
}

void TData::OpenAfterLogRecovery(const QString& file)
{
    // This is set before the thread starts, so Opening() is true for the whole recovery.
    m_opening = true;
    // SQLite reads the log back in on the first open and the open checkpoints it; that first
    // open runs here, away from the window. A failure is met again, and shown, by the connect.
    m_logRecovery.reset(QThread::create([file] {
        try {
            // The returned connection is a temporary and is discarded at once; only the recovery
            // that this open triggers matters.
            tsln::db::Connection::openExisting(file);
        } catch (...) {
        }
    }));
    // The lambda has this object as its context, so Qt runs it on this object's thread and not on
    // the worker that emits finished.
    connect(m_logRecovery.get(), &QThread::finished, this, [this] {
        // finished is emitted from the worker just before it stops, so this wait makes sure the
        // thread has ended before it is deleted.
        m_logRecovery->wait();
        m_logRecovery.release()->deleteLater(); // not from within its own signal
        // m_opening stays true through ConnectAndLoad, and DatabaseOpened is emitted even when the
        // connect failed and its error was shown.
        ConnectAndLoad();
        m_opening = false;
        emit DatabaseOpened();
    });
    m_logRecovery->start();
}

void TData::ConnectAndLoad()
{
    try {
        // The order matters: actions and settings are read through the connection that Connect
        // makes, and the first GetSetting fills the cache.
        Connect(PrepareDatabaseFile());
        InitializeActionDocList();
        LoadActions();
        QString value;
        // Example: with no CurrentUserId row the default "0" gives user 0 (no user); a value that
        // is not a number also converts to 0.
        GetSetting(QStringLiteral("CurrentUserId"), QStringLiteral("0"), 0, value);
        CurrentUserId = value.toInt();
        // The current WebServiceURL serves as the default, so without a Webserver row the built-in
        // address is kept.
        GetSetting(QStringLiteral("Webserver"), WebServiceURL, 0, value);
        WebServiceURL = value;
    } catch (...) {
        // Every failure in the chain is shown and swallowed so that start-up goes on; when the
        // first Connect fails, Connected() stays false.
        ShowError(this, QStringLiteral("Database.Connect"), true);
    }
}

tsln::db::Connection& TData::DatabaseConnection() const
{
    if (!m_connection)
        throw tsln::db::DbError(QStringLiteral("There is no connection to the database."));
    return *m_connection;
}

int TData::UserCount()
{
    Query count(&DatabaseConnection());
    // USER is bracketed because it is a reserved word in SQL.
    count.SetSQL({ QStringLiteral("select count(*) from [USER]") });
    count.Open();
    // count(*) always yields exactly one row, so field 0 needs no empty check.
    return int(count.Fields(0)->AsInteger());
}

void TData::requireCache() const
{
    if (!m_settingsCache)
        throw tsln::db::DbError(
            QStringLiteral("Settings are not available: there is no connection to the database."));
}

void TData::LoadSettings()
{
    requireCache();
    // Because the cache is cleared first, a failed read leaves it empty, and the next GetSetting
    // tries the load again.
    m_settingsCache->clear();
    Query rows(&DatabaseConnection());
    // Rows of every user are loaded, and the lookup does not tell them apart; when one key is
    // stored for several users, the first match found wins.
    rows.SetSQL({ QStringLiteral("SELECT * FROM SYSINFO WHERE APPID = :APPID ORDER BY INFOKEY") });
    rows.ParamByName(QStringLiteral("APPID"))->SetAsInteger(AppId);
    rows.Open();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        m_settingsCache->push_back({ int(rows.FieldByName(QStringLiteral("APPID"))->AsInteger()),
            int(rows.FieldByName(QStringLiteral("USERID"))->AsInteger()),
            rows.FieldByName(QStringLiteral("INFOKEY"))->AsString(),
            rows.FieldByName(QStringLiteral("INFOVALUE"))->AsString() });
    }
}

std::vector<TSysInfoItem>::iterator TData::findCached(const QString& upperKey)
{
    // This is a linear search that upper-cases each stored key, so a key stored as "Webserver"
    // matches "WEBSERVER".
    return std::find_if(m_settingsCache->begin(), m_settingsCache->end(),
        [&](const TSysInfoItem& item) { return item.InfoKey.toUpper() == upperKey; });
}

void TData::GetSetting(const QString& Key, const QString& Default, int /*UserId*/, QString& Value)
{
    requireCache();
    // An empty cache is taken as not yet loaded, so while SYSINFO holds no rows for this APPID,
    // every read queries the database again.
    if (m_settingsCache->empty())
        LoadSettings();
    const auto it = findCached(Key.toUpper());
    Value = it == m_settingsCache->end() ? Default : it->InfoValue;
}

QString TData::GetSetting(const QString& Key, const QString& Default)
{
    QString value;
    GetSetting(Key, Default, 0, value);
    return value;
}

void TData::SetSetting(const QString& Key, const QString& Value, int UserId)
{
    requireCache();
    const QString key = Key.toUpper();

    // The database first: a failed write must not leave the cache claiming a value it lacks.
    SelSysInfo->ParamByName(QStringLiteral("USERID"))->SetAsInteger(UserId);
    SelSysInfo->ParamByName(QStringLiteral("APPID"))->SetAsInteger(AppId);
    SelSysInfo->ParamByName(QStringLiteral("INFOKEY"))->SetAsString(key);
    SelSysInfo->Open();
    // A row counts as present only when its INFOKEY is non-empty; it is then updated in place, and
    // otherwise a new row is inserted.
    const bool exists
        = !SelSysInfo->IsEmpty() && !SelSysInfo->FieldByName(QStringLiteral("INFOKEY"))->AsString().isEmpty();
    SelSysInfo->Close();

    // The existence check includes UserId, so the same key under another user gets a row of its
    // own.
    Query* write = exists ? UpdSysInfo : InsSysInfo;
    write->ParamByName(QStringLiteral("APPID"))->SetAsInteger(AppId);
    write->ParamByName(QStringLiteral("USERID"))->SetAsInteger(UserId);
    write->ParamByName(QStringLiteral("INFOKEY"))->SetAsString(key);
    write->ParamByName(QStringLiteral("INFOVALUE"))->SetAsString(Value);
    write->ExecSQL();

    const auto it = findCached(key);
    if (Value.isEmpty()) {
        // An empty value leaves the cache without the key, so the next read answers its default.
        if (it != m_settingsCache->end())
            m_settingsCache->erase(it);
    } else if (it != m_settingsCache->end()) {
        it->InfoValue = Value;
    } else {
        // New cache entries keep the upper-cased key; findCached upper-cases the stored keys
        // anyway, so either form matches.
        m_settingsCache->push_back({ AppId, UserId, key, Value });
    }
}

void TData::AddUserHistory(const QString& ItemType, int ItemId, const QString& Title, const QString& Descr)
{
    // The row is stamped with the global current user and with the program clock, so a test that
    // sets Clock gets a fixed ITEMDATE.
    InsUserHistory->ParamByName(QStringLiteral("CURRENTUSERID"))->SetAsInteger(CurrentUserId);
    InsUserHistory->ParamByName(QStringLiteral("ITEMID"))->SetAsInteger(ItemId);
    InsUserHistory->ParamByName(QStringLiteral("TYPE"))->SetAsString(ItemType);
    InsUserHistory->ParamByName(QStringLiteral("TITLE"))->SetAsString(Title);
    InsUserHistory->ParamByName(QStringLiteral("DESCR"))->SetAsString(Descr);
    InsUserHistory->ParamByName(QStringLiteral("ITEMDATE"))->SetAsDateTime(Clock::now());
    InsUserHistory->ExecSQL();
}

namespace
{
// Constant-initialised, so the registry's registration at static initialisation cannot come first.
TData::ActionDispatcher Dispatcher = nullptr;
} // namespace

void TData::SetActionDispatcher(ActionDispatcher NewDispatcher)
{
    Dispatcher = NewDispatcher;
}

void TData::actNodeActionExecute(TActionDoc* Doc)
{
    // MainPanel is a QPointer, so the dispatcher receives null once the panel widget has been
    // destroyed.
    if (Dispatcher)
        Dispatcher(Doc, MainPanel);
}

void TData::ApplicationEvents1Exception(std::exception_ptr error)
{
    // Rethrowing lets the catch order decide: errors the user must correct come first, field input
    // errors next, and everything else last.
    try {
        std::rethrow_exception(error);
    } catch (const TNonReportableException& e) {
        tsln::ui::showError(QString::fromUtf8(e.what()));
    } catch (const tsln::ui::FieldInputError& e) {
        tsln::ui::showFieldError(e);
    } catch (...) {
        // ShowError is called inside the catch because it shows nothing unless an exception is
        // currently being handled.
        if (ReportErrors)
            ShowError(Data, QStringLiteral("DEFAULT HANDLER"), true);
        else
            tsln::ui::showError(tsln::ui::currentExceptionMessage());
    }
}

void TData::LoadActions()
{
    // Only enabled documents of section 1 or of subsections above 99 are loaded, ordered by
    // section, subsection and sequence.
    Query rows(&DatabaseConnection());
    rows.SetSQL(
        { QStringLiteral("SELECT DocumentId,SectionId,SubSectionId,Seq,Title,Type,NavType,Info from Document "
                         "Where Enabled = true And ((SubSectionId > 99) or (SectionId = 1)) "
                         "Order By SectionId,SubSectionId,Seq") });
    rows.Open();
    // Without My, the prefix is empty and picture names are loaded as given.
    const QString images = My ? My->ImagesPath() : QString();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        TActionDoc* action = TActionDoc::CreateFromDataSet(ActionDocList, rows);
        ActionDocList->Add(action);
        QPixmap picture;
        // A picture that fails to load leaves the action's indexes untouched, so a missing file
        // only means the action has no image.
        if (action->HasInfo(QStringLiteral("TVImage"))
            && picture.load(images + action->InfoValue(QStringLiteral("TVImage")))) {
            TreeViewImages.append(picture);
            // Example: the third tree picture that loads gives index 2 to both TreeImageIndex and
            // ImageIndex.
            action->TreeImageIndex = action->ImageIndex = int(TreeViewImages.size()) - 1;
        }
        if (action->HasInfo(QStringLiteral("BtnImage"))
            && picture.load(images + action->InfoValue(QStringLiteral("BtnImage")))) {
            ButtonImages.append(picture.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            // When both pictures load, ImageIndex ends up as the button index, because this
            // assignment runs second.
            action->ButtonImageIndex = action->ImageIndex = int(ButtonImages.size()) - 1;
        }
    }
}

// ---- query helpers ----

std::unique_ptr<Query> NewTempQuery()
{
    // Without a data module the query has no connection.
    auto query = std::make_unique<Query>(Data ? Data->ConnectionOrNull() : nullptr);
    // Every open refills CurrentUserId, so a query kept across a change of user still filters by
    // the current one.
    query->SetHandler(tsln::db::DataSetEvent::BeforeOpen, [](Query& q) { SetCurrentUserParam(q); });
    return query;
}

void SetCurrentUserParam(Query& Query)
{
    // Queries without this parameter are left untouched.
    if (auto* param = Query.FindParam(QStringLiteral("CurrentUserId")))
        param->SetAsInteger(CurrentUserId);
}

void SetUserIdField(Query& DataSet)
{
    DataSet.FieldByName(QStringLiteral("UserId"))->SetAsInteger(CurrentUserId);
}

void RefreshKeepPosition(Query& DataSet)
{
    // The tag keeps the first field's value of the current row, or 0 when the set is closed or
    // empty. Example: on the row with key 42, the set is reopened and 42 is located again.
    DataSet.SetTag(DataSet.Active() && !DataSet.IsEmpty() ? DataSet.Fields(0)->AsInteger() : 0);
    DataSet.Close();
    DataSet.Open();
    if (DataSet.FieldCount() > 0)
        DataSet.Locate(DataSet.Fields(0)->FieldName(), DataSet.Tag());
    // The tag is reset to 0 so that the saved key does not carry over to later uses of the data
    // set.
    DataSet.SetTag(0);
}

void SetEditMasks(Query& DataSet)
{
    // Names are matched upper-cased, by substring, and in this order; a field called PHONEDATE
    // therefore gets the phone mask, not the date mask.
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        tsln::db::Field* field = DataSet.Fields(i);
        const QString name = field->FieldName().toUpper();
        if (name.contains(QLatin1String("ZIP")))
            field->SetEditMask(QStringLiteral("!00000-9999;0;_"));
        else if (name.contains(QLatin1String("PHONE")))
            field->SetEditMask(QStringLiteral("!000-000-0000;1;_"));
        else if (name.contains(QLatin1String("DATE")))
            field->SetEditMask(QStringLiteral("!90/90/0000;1;_"));
    }
}

void GetResolvedTitle(int ResolvedId, QString& Title)
{
    // DatabaseConnection raises when the data module has no connection.
    Query title(&Data->DatabaseConnection());
    title.SetSQL({ QStringLiteral("SELECT TITLE FROM RESOLVED WHERE RESOLVEDID = :ID") });
    title.ParamByName(QStringLiteral("ID"))->SetAsInteger(ResolvedId);
    title.Open();
    // An unknown id gives an empty title.
    Title = title.IsEmpty() ? QString() : title.Fields(0)->AsString();
}
