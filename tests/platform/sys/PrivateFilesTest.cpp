/*
 * Checks that what the program keeps for one user is closed to everyone else. A database and its
 * -wal and -shm files are loosened to 0644 and must be 0600 again after a reopen. The settings
 * file must be 0600 whether it was found or first written. The runtime folder for a socket must be
 * taken from XDG_RUNTIME_DIR, or else from a per-user folder under TMPDIR, and only when it is
 * private. The helpers read permission bits with lstat and create files with an exact mode, and
 * each case works inside its own TempFolder.
 */
#include "platform/db/Connection.h"
#include "platform/sys/OwnerOnly.h"
#include "platform/sys/SettingsStore.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tsln;
using tsln::test::ScopedEnv;

namespace
{
// A uid other than the test's own, given to the Foreign fallback by chown. Giving a file away
// normally needs privilege, so that case asserts the chown worked instead of assuming it.
constexpr uid_t OtherUser = 65534;

// Uses lstat, so for a symbolic link it reads the link itself, not its target. The 07777 mask
// drops the file-type bits and keeps permissions plus setuid, setgid and sticky.
mode_t modeOf(const QString& path)
{
    // Zero-initialised, so when lstat fails the failure is recorded and the mode comes back as 0,
    // never 0600 by chance.
    struct stat info {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Calls chmod after writing, because the mode a new file gets from open depends on the umask. The
// ASSERTs end only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& content, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

// A database made readable by others after it was created, with its -wal and -shm beside it,
// is owner-only again once the program opens it, and still opens whole.
TEST(PrivateFiles, DatabaseAndItsJournalBecomeOwnerOnlyOnEveryOpen)
{
    test::TempFolder temp;
    const QString path = temp.file("TSLN.MDB");
    {
        const auto db = db::Connection::open(path);
        db->exec("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (7);");
    }
    // -wal and -shm may or may not survive the close; any that is missing is created empty, so all
    // three start at 0644.
    for (const QString& file : { path, path + "-wal", path + "-shm" }) {
        if (!QFileInfo::exists(file))
            writeFile(file, QByteArray(), 0644);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    }
    const auto db = db::Connection::openExisting(path);
    for (const QString& file : { path, path + "-wal", path + "-shm" }) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(modeOf(file), mode_t(0600));
    }
    // One INSERT on the reopened connection must report one changed row, showing the tightened
    // files still work for writing.
    EXPECT_EQ(db->changes(), 0);
    db->exec("INSERT INTO T VALUES (8)");
    EXPECT_EQ(db->changes(), 1);
}

TEST(PrivateFiles, SettingsFileIsOwnerOnlyWhetherFoundOrWritten)
{
    // true writes a 0644 settings file with a value before the store exists; false leaves the
    // store to create the file on its first setValue.
    for (const bool existing : { true, false }) {
        SCOPED_TRACE(existing ? "found readable by others" : "written first");
        test::TempFolder temp;
        // Read inside the loop, after this iteration's TempFolder exists, so the path follows
        // whatever XDG_CONFIG_HOME is at that moment.
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Torvane";
        const QString file = folder + "/Tessaline.conf";
        if (existing) {
            ASSERT_TRUE(QDir().mkpath(folder));
            writeFile(file, "[General]\nDBPath=/home/ann/tsln\n", 0644);
        }
        sys::SettingsStore store("Torvane", "Tessaline");
        ASSERT_EQ(store.fileName(), file);
        if (existing) {
            // Merely constructing the store must tighten a found file, before anything is written,
            // and its values must still be readable.
            EXPECT_EQ(modeOf(file), mode_t(0600));
            EXPECT_EQ(store.value("DBPath").toString(), "/home/ann/tsln");
        }
        // The write must leave the file at 0600 in both cases. A fresh store then has to read the
        // value back from disk.
        EXPECT_TRUE(store.setValue("ShowWelcome", false));
        EXPECT_EQ(modeOf(file), mode_t(0600));
        EXPECT_EQ(sys::SettingsStore("Torvane", "Tessaline").value("ShowWelcome").toBool(), false);
    }
}

// Where the command channel's socket may live: only in a folder nobody else can enter or own.
TEST(PrivateFiles, RuntimeFolderIsTheUsersOwnOrNone)
{
    // Unset exports an empty XDG_RUNTIME_DIR, Private makes the runtime folder 0700 and Open makes
    // it 0755. Fallback describes the state of TMPDIR/tessaline-<euid> beforehand.
    enum class Runtime { Unset, Private, Open };
    enum class Fallback { Missing, Private, OpenOwn, Foreign, Link };
    const struct {
        const char* name;
        Runtime runtime;
        Fallback fallback;
        const char* expected; // "runtime", "fallback" or "" for none
    } cases[] = {
        { "private runtime folder", Runtime::Private, Fallback::Foreign, "runtime" },
        { "no runtime folder: fallback created", Runtime::Unset, Fallback::Missing, "fallback" },
        { "runtime folder open to others", Runtime::Open, Fallback::Missing, "fallback" },
        { "fallback already ours", Runtime::Unset, Fallback::Private, "fallback" },
        { "fallback ours but open: tightened", Runtime::Unset, Fallback::OpenOwn, "fallback" },
        { "fallback taken by another user", Runtime::Unset, Fallback::Foreign, "" },
        { "fallback is a link", Runtime::Unset, Fallback::Link, "" },
    };
    // Worked cases: a runtime folder at 0755 is refused, and a missing fallback is then created.
    // An own fallback at 0777 is accepted once tightened to 0700. With a private runtime folder,
    // the foreign fallback is never used.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder temp;
        const QString tmp = temp.file("tmp");
        // The runtime folder is created in every case, but it is exported only when the case is
        // not Unset.
        const QString runtime = temp.file("run");
        ASSERT_TRUE(QDir().mkpath(tmp));
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_EQ(
            ::chmod(QFile::encodeName(runtime).constData(), c.runtime == Runtime::Open ? 0755 : 0700), 0);
        const QString fallback = tmp + "/tessaline-" + QString::number(::geteuid());
        const QByteArray fallbackName = QFile::encodeName(fallback);
        switch (c.fallback) {
        case Fallback::Missing:
            break;
        case Fallback::Private:
        case Fallback::OpenOwn:
            ASSERT_TRUE(QDir().mkpath(fallback));
            ASSERT_EQ(::chmod(fallbackName.constData(), c.fallback == Fallback::Private ? 0700 : 0777), 0);
            break;
        case Fallback::Foreign:
            ASSERT_TRUE(QDir().mkpath(fallback));
            ASSERT_EQ(::chmod(fallbackName.constData(), 0700), 0);
            ASSERT_EQ(::chown(fallbackName.constData(), OtherUser, OtherUser), 0);
            break;
        case Fallback::Link:
            // The link points at the private runtime folder, so refusing it shows that the link
            // itself is rejected even though its target would pass.
            ASSERT_EQ(::symlink(QFile::encodeName(runtime).constData(), fallbackName.constData()), 0);
            break;
        }
        // The variables are set only after the folders are prepared, and ScopedEnv puts them back
        // at the end of each iteration.
        const ScopedEnv tmpDir("TMPDIR", tmp);
        const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", c.runtime == Runtime::Unset ? QString() : runtime);

        const QString folder = sys::privateRuntimeFolder();
        const QString expected = QString(c.expected) == "runtime" ? runtime
            : QString(c.expected) == "fallback"                   ? fallback
                                                                  : QString();
        EXPECT_EQ(folder, expected);
        // Exactly 0700 is expected for an accepted folder, which also checks that the OpenOwn case
        // was narrowed from 0777.
        if (!folder.isEmpty()) {
            EXPECT_TRUE(sys::isPrivateFolder(folder));
            EXPECT_EQ(modeOf(folder), mode_t(0700));
        }
    }
}
