#include "exchange/DatabaseBackup.h"

#include "data/Schema.h"
#include "exchange/DirectoryCopy.h"
#include "exchange/PartialFile.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/UserText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A server's directory goes into the empty file at `path` as a database of its own,
// its groups and contacts read in one transaction.
void copyServer(Connection& source, const QString& path)
{
    Connection copy;
    copy.open(path);
    // The file is put in place only when whole (PartialFile): a rollback journal
    // would keep nothing worth going back to. The commit still reaches the disk.
    copy.execute(QStringLiteral("PRAGMA journal_mode = OFF"));
    for (const QString& statement : Schema::createStatements())
        copy.execute(statement);
    source.execute(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    try {
        DirectoryCopy::run(source, copy);
        source.execute(QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        if (source.inTransaction())
            source.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace

void DatabaseBackup::run(const QString& database, const QString& target, Existing existing)
{
    Connection source;
    source.open(database);
    try {
        const QString prefix = QStringLiteral(".backup-");
        PartialFile::removeLeftovers(QFileInfo(target).absolutePath(), prefix);
        const QFileInfo targetFile(target);
        // Replacing the open file would leave this and every other desk writing into
        // a file that no longer has its name.
        if (!source.isServer() && targetFile.exists() &&
            targetFile.canonicalFilePath() == QFileInfo(source.path()).canonicalFilePath())
            throw DatabaseError(UserText::pick(QStringLiteral("that is the directory itself"),
                                               QStringLiteral("این خود دفتر تلفن است")));
        if (targetFile.exists() && existing == Existing::Refuse)
            throw DatabaseError(
                UserText::pick(QStringLiteral("a file of that name is there already"),
                               QStringLiteral("پرونده‌ای به همین نام آنجا هست")));
        // Written under a name of its own beside the target and renamed into place once
        // complete: a backup cut short leaves no file in the way of the next one.
        PartialFile partial(target, prefix);
        if (source.isServer())
            copyServer(source, partial.path());
        else
            source.backUpInto(partial.path());
        if (existing == Existing::Replace)
            partial.replaceTarget();
        else
            partial.putInPlace();
    } catch (const DatabaseError& error) {
        const QString from = QDir::toNativeSeparators(Connection::shownLocation(database));
        const QString to = QDir::toNativeSeparators(target);
        throw DatabaseError(UserText::pick(
            QStringLiteral("Cannot back up %1 to %2: %3").arg(from, to, error.text()),
            QStringLiteral("از %1 در %2 پشتیبان گرفته نشد: %3")
                .arg(UserText::leftToRightPart(from), UserText::leftToRightPart(to), error.text())));
    }
}
