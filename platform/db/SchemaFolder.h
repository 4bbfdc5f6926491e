#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tsln::db {

class Connection;

// What a schema folder holds for the loader: the scripts that build a new database (*.sql in
// file-name order), its upgrade steps (upgrade/NNN-*.sql: step NNN brings a database to schema
// version NNN) and the hashes of every letter body the program has shipped (upgrade/shipped-letters.txt).
QStringList schemaScripts(const QString& schemaFolder);

struct UpgradeStep {
    int version = 0;
    QString path;
};
// The steps in version order; two files with one number are a DbError.
QList<UpgradeStep> upgradeSteps(const QString& schemaFolder);

// LETTERID -> the SHA-256 (hex) of every body shipped for it.
using ShippedLetterBodies = QHash<qint64, QSet<QByteArray>>;
ShippedLetterBodies shippedLetterBodies(const QString& schemaFolder);

// The text of a script; a byte-order mark some editors write is dropped.
QString readScript(const QString& path);

// Runs a script on the connection; a DbError names the script.
void runScript(Connection& connection, const QString& path);

// Gives the connection RESOURCEFILE('folder/name'): the bytes of a content file, found relative to
// the schema folder's parent. resourceRoot must outlive the connection.
void addResourceFileFunction(Connection& connection, const QDir& resourceRoot);
QDir resourceRootOf(const QString& schemaFolder);

} // namespace tsln::db
