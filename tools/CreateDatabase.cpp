/*
 * Creates the phone directory either as a new database file or as tables on a server. For a file,
 * the schema, the optional demo rows and the caller's own fill step all go into a hidden partial
 * file that receives its real name only at the end. For a server, the schema and demo rows are
 * written in one transaction that is rolled back on failure. Store errors from the program's own
 * steps are rethrown as DatabaseError messages that name the target.
 */
#include "tools/CreateDatabase.h"

#include "data/Schema.h"
#include "exchange/PartialFile.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "tools/DemoData.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    // Every creation failure carries the target path in the platform's separators, followed by the
    // reason.
    throw DatabaseError(QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

// Writes the demo rows, all or none.
void fillWithDemoData(Connection& connection, const CreateDatabase::Options& options)
{
    // Only a DatabaseError triggers the rollback, after which the same error is rethrown.
    connection.execute(QStringLiteral("BEGIN"));
    try {
        DemoData::fill(connection, options.groupCount, options.contactCount, options.seed);
        connection.execute(QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        connection.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace

QString CreateDatabase::create(const QString& folder, const Options& options,
                               const std::function<void(const QString& file)>& fill)
{
    const QDir directory(folder);
    const QString path = directory.absoluteFilePath(Schema::DatabaseFileName);
    if (!QFileInfo(folder).isDir())
        fail(path, QStringLiteral("%1 is not an existing folder.")
                       .arg(QDir::toNativeSeparators(directory.absolutePath())));

    const QString prefix = QStringLiteral(".dbphone-");
    // Hidden files with this prefix left by runs that were cut short are removed before the new
    // one is made.
    PartialFile::removeLeftovers(directory.absolutePath(), prefix);
    // A dangling symbolic link does not count as existing, so the isSymLink check refuses it too.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        fail(path, QStringLiteral("the file already exists and was left unchanged."));
    // The program's own steps are told as a failure to create; the filling step
    // tells its own.
    const auto ownStep = [&path](const std::function<void()>& step) {
        try {
            step();
        } catch (const DatabaseError& error) {
            fail(path, error.text());
        }
    };
    // Optional, so the partial file is constructed inside ownStep and a failure to create it is
    // reported as a creation failure.
    std::optional<PartialFile> partial;
    ownStep([&] {
        partial.emplace(path, prefix);
        Connection::createFile(partial->path(), Schema::createStatements());
        if (options.demo) {
            Connection connection;
            connection.open(partial->path());
            fillWithDemoData(connection, options);
        }
    });
    // The caller's fill step runs outside ownStep, so its errors propagate unchanged and
    // putInPlace is never reached.
    if (fill)
        fill(partial->path());
    ownStep([&] { partial->putInPlace(); });
    return path;
}

void CreateDatabase::createOnServer(const QString& uri, const Options& options)
{
    Connection connection;
    connection.open(uri);
    // One transaction: an existing directory on the server is never touched, and
    // a failure leaves nothing behind.
    connection.execute(QStringLiteral("BEGIN"));
    try {
        for (const QString& statement :
             Schema::serverCreateStatements(QLatin1String(Connection::ServerSchema)))
            connection.execute(statement);
        if (options.demo)
            DemoData::fill(connection, options.groupCount, options.contactCount, options.seed);
        connection.execute(QStringLiteral("COMMIT"));
    } catch (const DatabaseError& error) {
        // The rollback undoes both the schema and the demo rows, and the error is rethrown naming
        // the server as Connection::shownLocation shows it.
        connection.execute(QStringLiteral("ROLLBACK"));
        throw DatabaseError(QStringLiteral("Cannot create the directory on %1: %2")
                                .arg(Connection::shownLocation(uri), error.text()));
    }
}
