/*
 * Restores a directory file from a backup file. It first checks that the target is a file, not a
 * server location, and that the backup is a different whole database whose Phone and Grp tables
 * have the schema's columns. Only then is the current file copied to a kept-copy path and
 * overwritten. keptCopyPath finds a free name for that copy beside the database; run needs one,
 * since DatabaseBackup::run is called with its default Existing::Refuse. Every failure is raised
 * as DatabaseError with user text in both languages.
 */
#include "exchange/DatabaseRestore.h"

#include "data/Schema.h"
#include "exchange/DatabaseBackup.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/SolarDate.h"
#include "store/Statement.h"
#include "store/UserText.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString shownPath(const QString& path)
{
    return UserText::leftToRightPart(QDir::toNativeSeparators(path));
}

QStringList columnsOf(const Connection& db, const QString& table)
{
    Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    QStringList names;
    while (info.step())
        names << info.text(1);
    return names;
}

// Whether the file at `path` is a whole database with the program's two tables.
bool holdsADirectory(const QString& path)
{
    // The backup is opened read-only, and any DatabaseError from opening or reading means it is
    // not a directory. The integrity check must report exactly one line, "ok".
    try {
        Connection backup;
        backup.open(path, Connection::Access::ReadOnly);
        return columnsOf(backup, QStringLiteral("Phone")) == Schema::phoneColumns() &&
               columnsOf(backup, QStringLiteral("Grp")) == Schema::groupColumns() &&
               backup.integrityCheck() == QStringList{QStringLiteral("ok")};
    } catch (const DatabaseError&) {
        return false;
    }
}

} // namespace

void DatabaseRestore::checkDirectory(const QString& database)
{
    if (Connection::isServerLocation(database))
        throw DatabaseError(UserText::pick(
            QStringLiteral("%1 is a directory on a PostgreSQL server; a backup file restores a directory "
                           "file only. Restore a server's directory with the server's own backups, or "
                           "phonebook-tool copy a backup file into an empty server directory.")
                .arg(Connection::shownLocation(database)),
            QStringLiteral("این دفتر تلفن روی سرور %1 است و پروندهٔ پشتیبان تنها دفتر تلفنی را که در "
                           "پرونده است بازمی‌گرداند. دفتر روی سرور را با پشتیبان‌های خود "
                           "سرور "
                           "بازگردانید، یا با فرمان %2 پروندهٔ پشتیبان را به دفتری تهی روی سرور ببرید.")
                .arg(UserText::leftToRightPart(QStringLiteral("PostgreSQL")),
                     UserText::leftToRightPart(QStringLiteral("phonebook-tool copy")))));
}

void DatabaseRestore::checkBackup(const QString& database, const QString& backup)
{
    checkDirectory(database);
    const QFileInfo backupFile(backup);
    // The exists test is needed because canonicalFilePath is empty for a missing file, which would
    // otherwise equal the empty path of a missing database.
    if (backupFile.exists() && backupFile.canonicalFilePath() == QFileInfo(database).canonicalFilePath())
        throw DatabaseError(UserText::pick(
            QStringLiteral("%1 is the directory itself, not a backup of it.").arg(shownPath(backup)),
            QStringLiteral("پروندهٔ %1 خود دفتر تلفن است، نه پشتیبانی از آن.").arg(shownPath(backup))));
    // All checks come before anything is written, so a refusal leaves the directory untouched.
    if (!backupFile.isFile() || !holdsADirectory(backup))
        throw DatabaseError(UserText::pick(
            QStringLiteral("%1 is not a backup of a telephone directory: it is not a whole database with "
                           "the tables Phone and Grp. Nothing was changed.")
                .arg(shownPath(backup)),
            QStringLiteral("پروندهٔ %1 پشتیبان دفتر تلفن نیست: پایگاه‌دادهٔ درستی با جدول‌های %2 و "
                           "%3 "
                           "نیست. چیزی تغییر نکرد.")
                .arg(shownPath(backup), UserText::leftToRightPart(QStringLiteral("Phone")),
                     UserText::leftToRightPart(QStringLiteral("Grp")))));
}

QString DatabaseRestore::keptCopyPath(const QString& database, const QDateTime& moment)
{
    const QDir folder = QFileInfo(database).absoluteDir();
    const QString stem = QStringLiteral("dbphone-before-restore-") + solar_file_stamp(moment);
    QString path = folder.filePath(stem + QStringLiteral(".mdb"));
    // Example: if the stem plus ".mdb" exists, the next name tried is stem-2.mdb, then stem-3.mdb,
    // until one is free.
    for (int second = 2; QFileInfo::exists(path); ++second)
        path = folder.filePath(QStringLiteral("%1-%2.mdb").arg(stem).arg(second));
    return path;
}

void DatabaseRestore::run(const QString& database, const QString& backup, const QString& keptCopy)
{
    // A failing check or a failing copy to keptCopy throws before restoreFrom touches the
    // directory.
    checkBackup(database, backup);
    DatabaseBackup::run(database, keptCopy);
    // A connection of its own: every other one, the windows' included, then sees the
    // file changed by another writer and reads it afresh.
    Connection directory;
    directory.open(database);
    try {
        directory.restoreFrom(backup);
    } catch (const DatabaseError& error) {
        throw DatabaseError(
            UserText::pick(QStringLiteral("Cannot restore %1 from %2: %3. The directory is as it was.")
                               .arg(shownPath(database), shownPath(backup), error.text()),
                           QStringLiteral("دفتر تلفن %1 از %2 بازگردانده نشد: %3. دفتر همان است که بود.")
                               .arg(shownPath(database), shownPath(backup), error.text())));
    }
}
