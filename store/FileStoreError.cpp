/*
 * Turns the last SQLite failure on a connection into a sentence for its user, in either language
 * through UserText::pick. reason() reads SQLite's message and extended code, and meaning() chooses
 * a text by the primary code, using the database's main file name, its folder and whether a
 * "-journal" file lies beside it. Where meaning() knows no usual cause it returns an empty string,
 * and reason() then gives SQLite's message alone. holdsNoTable() runs a query on the same
 * connection, but only after the message and code have been read.
 */
#include "store/FileStoreError.h"

#include "store/UserText.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// A path inside a Persian sentence keeps its own direction; a terminal shows it as it is.
QString isolated(const QString& path)
{
    // Native separators, so on Windows the path shows with backslashes as the user types it.
    return UserText::leftToRightPart(QDir::toNativeSeparators(path));
}

// The file has no table at all: an empty file, or a new database of no program's.
bool holdsNoTable(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    // A schema that cannot be read gives false, so the caller keeps SQLite's plain words rather
    // than calling the file empty.
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    // count(*) takes in every schema entry (tables, indexes, views, triggers); only a count of
    // zero gives true, and a failed step gives false.
    const bool none = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int64(statement, 0) == 0;
    sqlite3_finalize(statement);
    return none;
}

QString meaning(sqlite3* db, int code, const QString& bare)
{
    const QString path = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    // SQLite gives an empty name for an in-memory or temporary database; with no file to name, no
    // cause is offered.
    if (path.isEmpty())
        return {};
    const QString file = isolated(path);
    const QString folder = isolated(QFileInfo(path).absolutePath());
    // Looked up before the switch because both the READONLY and the IOERR branches use it.
    const bool journalLeft = QFileInfo::exists(path + QStringLiteral("-journal"));
    // The low byte is the primary code: SQLITE_READONLY_ROLLBACK lands on the SQLITE_READONLY
    // case, where the full code is still compared.
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
        return UserText::pick(
            QStringLiteral("The directory cannot be written: the program could not make its journal file "
                           "beside %1, so the folder %2 is probably read-only. Let this user write in that "
                           "folder, or copy the file into a folder of your own.")
                .arg(file, folder),
            QStringLiteral(
                "دفتر تلفن نوشته نشد: برنامه نتوانست پروندهٔ روزنامهٔ خود را کنار %1 بسازد؛ "
                "پوشهٔ %2 احتمالاً فقط‌خواندنی است. به این کاربر اجازهٔ نوشتن در "
                "آن "
                "پوشه "
                "را "
                "بدهید یا پرونده را به پوشه‌ای از خودتان ببرید.")
                .arg(file, folder));
    case SQLITE_READONLY:
    case SQLITE_IOERR:
        // A leftover journal, or the rollback code itself, means an interrupted write waits to be
        // undone; this text wins over the plain read-only and disk texts, for an IOERR too.
        if (journalLeft || code == SQLITE_READONLY_ROLLBACK)
            return UserText::pick(
                QStringLiteral("A write that was interrupted left its journal beside %1, and it cannot be "
                               "undone because the file or its folder %2 is read-only. Open the directory "
                               "once where it may be written: the interrupted write is then undone.")
                    .arg(file, folder),
                QStringLiteral(
                    "نوشتنی که نیمه‌کاره ماند روزنامهٔ خود را کنار %1 گذاشته است و "
                    "چون "
                    "پرونده "
                    "یا "
                    "پوشهٔ %2 فقط‌خواندنی است، برگرداندن آن ممکن نیست. دفتر را یک "
                    "بار "
                    "جایی "
                    "باز "
                    "کنید که اجازهٔ نوشتن دارد تا آن نوشتن نیمه‌کاره "
                    "برگردانده "
                    "شود.")
                    .arg(file, folder));
        if ((code & 0xff) == SQLITE_READONLY)
            return UserText::pick(
                QStringLiteral("The file %1 is read-only. Let this user write it, or copy it elsewhere.")
                    .arg(file),
                QStringLiteral("پروندهٔ %1 فقط‌خواندنی است. به این کاربر اجازهٔ نوشتن آن را بدهید "
                               "یا "
                               "آن "
                               "را "
                               "جای دیگری رونوشت کنید.")
                    .arg(file));
        // Reached for an IOERR with no journal beside the file.
        return UserText::pick(
            QStringLiteral("Reading or writing %1 failed on the disk. Check the disk, then the file with "
                           "'phonebook-tool check'.")
                .arg(file),
            QStringLiteral("خواندن یا نوشتن %1 روی دیسک ناکام ماند. دیسک و سپس پرونده را با "
                           "«phonebook-tool check» بررسی کنید.")
                .arg(file));
    // Both come after the connection's busy wait has run out, so the text asks for a retry.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return UserText::pick(
            QStringLiteral("Another program or desk is writing %1 and did not finish in time. Try again in "
                           "a moment; nothing was written.")
                .arg(file),
            QStringLiteral("برنامه یا میز دیگری در حال نوشتن %1 است و به‌موقع تمام نکرد. "
                           "چند "
                           "لحظه "
                           "بعد "
                           "دوباره امتحان کنید؛ چیزی نوشته نشد.")
                .arg(file));
    case SQLITE_FULL:
        return UserText::pick(
            QStringLiteral("The disk that holds %1 is full; nothing was written. Free some space and try "
                           "again.")
                .arg(file),
            QStringLiteral("دیسکی که %1 روی آن است پر است؛ چیزی نوشته نشد. جایی خالی کنید و دوباره امتحان "
                           "کنید.")
                .arg(file));
    // Damage and a file that is no database share one text pointing to the check command.
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return UserText::pick(
            QStringLiteral("%1 is damaged or is not a directory file. 'phonebook-tool check' tells more.")
                .arg(file),
            QStringLiteral("پروندهٔ %1 آسیب دیده یا پروندهٔ دفتر تلفن نیست. «phonebook-tool check» بیشتر "
                           "می‌گوید.")
                .arg(file));
    default:
        // "no such table" on a file with an empty schema means a wrong or empty file; on a file
        // that does hold tables, SQLite's words are left as they are.
        if (bare.startsWith(QLatin1String("no such table")) && holdsNoTable(db))
            return UserText::pick(
                QStringLiteral("%1 holds no directory: the file has no tables (an empty file?). Name the "
                               "right file, or make a directory with 'phonebook-tool create'.")
                    .arg(file),
                QStringLiteral("پروندهٔ %1 دفتر تلفنی ندارد: این پرونده هیچ جدولی ندارد "
                               "(پرونده‌ای "
                               "خالی؟). "
                               "پروندهٔ "
                               "درست را نام ببرید یا با «phonebook-tool create» دفتری بسازید.")
                    .arg(file));
        // Every other code gets no explanation.
        return {};
    }
}

} // namespace

QString FileStoreError::reason(sqlite3* db)
{
    const QString bare = QString::fromUtf8(sqlite3_errmsg(db));
    const QString meant = meaning(db, sqlite3_extended_errcode(db), bare);
    // For a full disk this gives "The disk that holds … is full; … (database or disk is full)":
    // the explanation first, SQLite's own words in parentheses.
    return meant.isEmpty() ? bare : QStringLiteral("%1 (%2)").arg(meant, bare);
}
