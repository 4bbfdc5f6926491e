#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

namespace tsln::sys
{

// Files and folders that hold what only the user may read or command: the database, the
// settings file, the command channel's socket.

// Makes an existing file readable and writable by its owner only (0600). False when the file is
// missing or its mode cannot be changed (it belongs to someone else).
bool restrictToOwner(const QString& path);
// Creates an empty file readable by its owner only, or tightens an existing one. False on failure.
bool ensurePrivateFile(const QString& path);

// True for a real folder (not a link) owned by this user that nobody else can enter.
bool isPrivateFolder(const QString& path);
// True for a socket file (not a link) owned by this user.
bool isOwnSocket(const QString& path);
// True when something (a file, a link, a socket) exists at the path.
bool pathEntryExists(const QString& path);

// The user's folder for sockets: XDG_RUNTIME_DIR when it is private, else "<temp>/tessaline-<uid>",
// created for the user alone. Empty when no private folder can be had (for instance when another
// user has taken the fallback's name): such a folder is never used.
QString privateRuntimeFolder();

// The user id of the process at the other end of a connected local socket; nullopt when unknown.
std::optional<uid_t> peerUid(qintptr socketDescriptor);

} // namespace tsln::sys
