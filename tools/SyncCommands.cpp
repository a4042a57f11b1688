/*
 * Carries out the three sync commands of the companion tool. sync-setup reads the server, user and
 * password, picks or creates an address book through CardDavClient, then writes SyncSettings into
 * the directory and saves the password with PasswordStore. sync gets the password and hands the
 * directory to PhoneSync::run. sync-conflicts writes each stored SyncConflict card to its own new
 * file. Every command returns the exit status, 0 or 1, and puts failures on stderr behind the
 * tool's name. Exceptions are turned into that status here.
 */
#include "tools/SyncCommands.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "sync/CardDavClient.h"
#include "sync/CardDavError.h"
#include "sync/PasswordStore.h"
#include "sync/PhoneSync.h"
#include "sync/SyncError.h"
#include "sync/SyncSettings.h"

#include "store/Statement.h"
#include "sync/SyncTables.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// When this variable is set, even to an empty value, its value is the password and neither
// standard input nor the secret store is read.
const char* const PasswordVariable = "PHONEBOOK_SYNC_PASSWORD";

// Always returns 1, so a caller can write `return fail(...)` to report and end a command with the
// failure status.
int fail(const QString& message)
{
    QTextStream(stderr) << "phonebook-tool: " << message << Qt::endl;
    return 1;
}

void print(const QString& text)
{
    QTextStream(stdout) << text << Qt::endl;
}

// Gives nullopt only when the variable is unset, so an empty password that was set on purpose
// still counts as given.
std::optional<QString> passwordFromEnvironment()
{
    if (!qEnvironmentVariableIsSet(PasswordVariable))
        return std::nullopt;
    return qEnvironmentVariable(PasswordVariable);
}

// The address book the options name among those found, or a new one; none once the
// reason is on stderr.
std::optional<AddressBook> chosenBook(CardDavClient& client, const QString& wanted, const QString& newName)
{
    // --new-book wins over --book: when both are given, a new book is created and no lookup is
    // done.
    if (!newName.isEmpty())
        return client.createAddressBook(newName);
    // With no --book, a match needs the server to offer exactly one book; with several, none
    // matches and every one is listed below. A given --book matches a book's name or the text of
    // its URL, and the first match is taken.
    const QList<AddressBook> books = client.addressBooks();
    QStringList names;
    for (const AddressBook& book : books) {
        if (wanted.isEmpty() ? books.size() == 1 : (book.name == wanted || book.url.toString() == wanted))
            return book;
        names << QStringLiteral("  %1  %2").arg(book.name, book.url.toString());
    }
    // The reason goes to stderr here and the caller only returns 1, since fail's status is not
    // passed on.
    if (books.isEmpty())
        fail(QStringLiteral("the server has no address book for this user; give --new-book NAME."));
    else
        fail(QStringLiteral("choose one address book with --book NAME|URL:\n%1").arg(names.join(u'\n')));
    return std::nullopt;
}

} // namespace

// Checks every argument before anything is touched. It then opens the directory and asks the
// server, and writes the settings only once a book is known; the password is saved after that.
int SyncCommands::setUp(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption bookOption(QStringLiteral("book"), QString(), QStringLiteral("NAME|URL"));
    const QCommandLineOption newBookOption(QStringLiteral("new-book"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption groupOption(QStringLiteral("group"), QString(), QStringLiteral("NAME"),
                                         SyncSettings::defaultFallbackGroup());
    const QCommandLineOption everyOption(QStringLiteral("every"), QString(), QStringLiteral("MINUTES"),
                                         QStringLiteral("0"));
    const QCommandLineOption trustOption(QStringLiteral("trust"), QString(), QStringLiteral("FINGERPRINT"));
    parser.addOptions({bookOption, newBookOption, groupOption, everyOption, trustOption});
    // QCommandLineParser takes the first entry as the program's name, so the command's name goes
    // first and the real arguments start after it.
    if (!parser.parse(QStringList{QStringLiteral("sync-setup")} + arguments))
        return fail(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 3)
        return fail(QStringLiteral("sync-setup takes DB SERVER USER; see phonebook-tool sync-setup --help."));
    bool everyIsNumber = false;
    // --every defaults to "0". A value such as "abc" or "-5" is refused; "0" means no scheduled
    // sync.
    const int every = parser.value(everyOption).toInt(&everyIsNumber);
    if (!everyIsNumber || every < 0)
        return fail(QStringLiteral("--every takes a number of minutes, 0 for never."));

    CardDavAccount account;
    account.server = QUrl::fromUserInput(positional[1]);
    account.user = positional[2];
    account.trustedFingerprint = parser.value(trustOption);
    const std::optional<QString> given = passwordFromEnvironment();
    // Without the variable, only the first line of standard input is read as the password, and an
    // empty stdin gives an empty password.
    account.password = given ? *given : QTextStream(stdin).readLine();
    try {
        Connection connection;
        connection.open(positional[0]);
        CardDavClient client(account);
        const std::optional<AddressBook> book =
            chosenBook(client, parser.value(bookOption), parser.value(newBookOption));
        if (!book)
            return 1;
        SyncSettings settings;
        settings.server = account.server;
        settings.user = account.user;
        settings.book = book->url;
        settings.fallbackGroup = parser.value(groupOption);
        settings.intervalMinutes = every;
        settings.trustedFingerprint = account.trustedFingerprint;
        // The settings are written before the password is saved, so a failing save throws after
        // the directory already holds the new settings.
        SyncSettings::write(connection, settings);
        const bool inFile =
            PasswordStore::save(account.server, account.user, account.password) == PasswordStore::Place::File;
        print(
            QStringLiteral("Syncs with the address book «%1» at %2.").arg(book->name, book->url.toString()));
        print(inFile ? QStringLiteral("No secret store answers: the password is kept in %1, which only you "
                                      "may read.")
                           .arg(PasswordStore::fileLocation())
                     : QStringLiteral("The password is kept in the desktop's secret store."));
        return 0;
    } catch (const std::exception& error) {
        return fail(QString::fromStdString(error.what()));
    }
}

// The directory path is the first argument. QStringList::value gives an empty string when it is
// missing, and the store then reports the failure.
int SyncCommands::sync(const QStringList& arguments)
{
    try {
        QString password;
        // The variable comes first. Only without it are the stored settings read to find the
        // server and user that the secret store keys the password by.
        if (const std::optional<QString> given = passwordFromEnvironment()) {
            password = *given;
        } else {
            // The read-only connection lives only inside this block, so it is destroyed before
            // PhoneSync::run opens the same directory.
            Connection connection;
            connection.open(arguments.value(0), Connection::Access::ReadOnly);
            if (const std::optional<SyncSettings> settings = SyncSettings::read(connection))
                password = PasswordStore::load(settings->server, settings->user);
        }
        // With no settings stored, the password stays empty here and PhoneSync::run decides what
        // follows.
        const SyncSummary summary = PhoneSync::run(arguments.value(0), password);
        for (const QString& line : summary.lines())
            print(line);
        print(QStringLiteral("%1 requests to the server.").arg(summary.requests));
        return 0;
    } catch (const std::exception& error) {
        return fail(QString::fromStdString(error.what()));
    }
}

// Writes nothing when the sync tables were never made; it then reports 0 cards. The folder is
// made, with its parents, when it is missing.
int SyncCommands::writeConflicts(const QStringList& arguments)
{
    try {
        Connection connection;
        connection.open(arguments.value(0), Connection::Access::ReadOnly);
        const QDir folder(arguments.value(1));
        if (!folder.exists() && !QDir().mkpath(folder.path()))
            return fail(
                QStringLiteral("cannot make the folder %1.").arg(QDir::toNativeSeparators(folder.path())));
        int written = 0;
        if (SyncTables::exist(connection)) {
            Statement kept(connection,
                           QStringLiteral("SELECT Kept, Name, Card FROM SyncConflict ORDER BY Kept"));
            while (kept.step()) {
                // Never over a file that is there: the first free name.
                QString path;
                // The search starts past the files already written. For example, with
                // conflict-1.vcf already there, the first card gets conflict-2.vcf; the second
                // starts at 2, finds it taken, and gets conflict-3.vcf.
                for (int n = written + 1; path.isEmpty() || QFile::exists(path); ++n)
                    path = folder.filePath(QStringLiteral("conflict-%1.vcf").arg(n));
                QFile file(path);
                // NewOnly refuses a file that appeared after the exists check, so no file is ever
                // overwritten. Column 2 is the card's text, written as UTF-8.
                if (!file.open(QIODevice::NewOnly) || file.write(kept.text(2).toUtf8()) < 0 || !file.flush())
                    return fail(QStringLiteral("cannot write %1: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()));
                print(
                    QStringLiteral("%1  %2  %3").arg(QFileInfo(path).fileName(), kept.text(0), kept.text(1)));
                ++written;
            }
        }
        // "1 card written." but "0 cards" and "2 cards".
        print(QStringLiteral("%1 card%2 written.")
                  .arg(written)
                  .arg(written == 1 ? QString() : QStringLiteral("s")));
        return 0;
    } catch (const std::exception& error) {
        return fail(QString::fromStdString(error.what()));
    }
}
