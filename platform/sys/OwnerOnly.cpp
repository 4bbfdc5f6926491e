/*
 * Checks and sets the owner and mode of paths that hold private data, using POSIX calls on the
 * path's native file-name encoding. Entries are inspected with lstat, so a symbolic link is judged
 * as itself and never as its target. privateRuntimeFolder builds on isPrivateFolder to pick a
 * socket folder. peerUid reads the credentials of a local socket's peer, so a server can compare
 * them with geteuid.
 */
#include "platform/sys/OwnerOnly.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsln::sys
{
namespace
{
QByteArray nativeName(const QString& path)
{
    return QFile::encodeName(path);
}

bool statEntry(const QString& path, struct stat& info)
{
    // lstat, not stat: a link placed at the path fails the folder and socket checks instead of
    // passing for its target.
    return ::lstat(nativeName(path).constData(), &info) == 0;
}
} // namespace

bool restrictToOwner(const QString& path)
{
    return ::chmod(nativeName(path).constData(), S_IRUSR | S_IWUSR) == 0;
}

bool ensurePrivateFile(const QString& path)
{
    // O_EXCL makes creation fail with EEXIST rather than open a file that is already there. The
    // umask still narrows the mode given here, hence the chmod after.
    const int fd
        = ::open(nativeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
    else if (errno != EEXIST)
        return false;
    return restrictToOwner(path); // whatever the umask or an earlier program left
}

bool isPrivateFolder(const QString& path)
{
    struct stat info {
    };
    // All group and other bits must be zero; the owner's own bits are not checked.
    return statEntry(path, info) && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool isOwnSocket(const QString& path)
{
    struct stat info {
    };
    return statEntry(path, info) && S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
}

bool pathEntryExists(const QString& path)
{
    struct stat info {
    };
    return statEntry(path, info);
}

QString privateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return runtime;

    // The shared temporary folder: anyone may have created this name first, so it is used only
    // when it turns out to be ours.
    const QString fallback = QDir::tempPath() + QStringLiteral("/tessaline-") + QString::number(::geteuid());
    const QByteArray name = nativeName(fallback);
    // EEXIST is accepted so a folder left by an earlier run is reused; the checks below then
    // decide whether it belongs to this user.
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QString();
    struct stat info {
    };
    if (!statEntry(fallback, info) || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return QString();
    // A folder of this user with loose bits, say 0755, is tightened to 0700; if that chmod fails
    // the folder is given up.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(name.constData(), S_IRWXU) != 0)
        return QString();
    return isPrivateFolder(fallback) ? fallback : QString();
}

std::optional<uid_t> peerUid(qintptr socketDescriptor)
{
    struct ucred credentials {
    };
    socklen_t length = sizeof(credentials);
    // A negative descriptor is refused before getsockopt is tried; SO_PEERCRED is a Linux option.
    if (socketDescriptor < 0
        || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

} // namespace tsln::sys
