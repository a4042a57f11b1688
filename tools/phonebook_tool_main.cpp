/*
 * Runs the phonebook-tool command line. main picks the application object, finds the subcommand
 * named by the first argument and hands it the rest. runSubcommand answers --help, moves
 * `--database URI` into the DB position, and checks the count of plain arguments for commands that
 * read no options of their own. The static subcommands() table joins each name to its usage text,
 * its two help lines and the function that runs it. The usage text is read as data: its words set
 * how many arguments a command takes and where DB stands. Each command returns the exit status. A
 * DatabaseError escaping a command becomes status 1 in main.
 */
#include "exchange/ContactExchange.h"
#include "exchange/DatabaseBackup.h"
#include "exchange/DatabaseRestore.h"
#include "exchange/OriginalFile.h"
#include "exchange/XlsxExport.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/ServerText.h"
#include "store/ServerTextUpgrade.h"
#include "store/UserText.h"
#include "tools/CreateDatabase.h"
#include "tools/DatabaseCheck.h"
#include "tools/MdbImport.h"
#include "tools/ReportPrinting.h"
#include "tools/StoreCopy.h"
#include "tools/SyncCommands.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QTextStream>
#include <functional>
#include <optional>

namespace {

// One row of the command table. arguments is both shown in help and parsed: split on spaces, its
// words give the argument count and the position of "DB".
struct Subcommand
{
    QString name;
    QString arguments;
    QString persian;
    QString english;
    std::function<int(const QStringList&)> run; // gets the positional arguments
};

// Always returns 1, so `return failWith(...)` reports a failure and ends the command in one step.
int failWith(const QString& message)
{
    QTextStream(stderr) << "phonebook-tool: " << message << Qt::endl;
    return 1;
}

void print(const QString& text)
{
    QTextStream(stdout) << text << Qt::endl;
}

// Either one FOLDER or --database URI, never both and never neither. The demo sizes are refused
// without --demo, yet parsed even then from their defaults 12, 300 and 1.
int create(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption demoOption(QStringLiteral("demo"));
    const QCommandLineOption groupsOption(QStringLiteral("groups"), QString(), QStringLiteral("N"),
                                          QStringLiteral("12"));
    const QCommandLineOption contactsOption(QStringLiteral("contacts"), QString(), QStringLiteral("N"),
                                            QStringLiteral("300"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QString(), QStringLiteral("N"),
                                        QStringLiteral("1"));
    const QCommandLineOption databaseOption(QStringLiteral("database"), QString(), QStringLiteral("URI"));
    parser.addOptions({demoOption, groupsOption, contactsOption, seedOption, databaseOption});
    // The command's name goes first because the parser takes the first entry as the program's
    // name.
    if (!parser.parse(QStringList{QStringLiteral("create")} + arguments))
        return failWith(parser.errorText());
    const bool onServer = parser.isSet(databaseOption);
    // For example, `create --database URI FOLDER` has one positional argument where 0 are wanted,
    // and is refused.
    if (parser.positionalArguments().size() != (onServer ? 0 : 1))
        return failWith(QStringLiteral("create needs exactly one FOLDER, or --database URI; see --help."));
    if (onServer && !Connection::isServerLocation(parser.value(databaseOption)))
        return failWith(QStringLiteral("--database takes a postgresql:// URI."));
    CreateDatabase::Options options;
    options.demo = parser.isSet(demoOption);
    if (!options.demo &&
        (parser.isSet(groupsOption) || parser.isSet(contactsOption) || parser.isSet(seedOption)))
        return failWith(QStringLiteral("--groups, --contacts and --seed only apply together with --demo."));
    bool groupsOk = false;
    bool contactsOk = false;
    bool seedOk = false;
    options.groupCount = parser.value(groupsOption).toInt(&groupsOk);
    options.contactCount = parser.value(contactsOption).toInt(&contactsOk);
    // The seed is parsed as unsigned, so "-1" fails here; the two counts are signed and are
    // refused below 0 by the test that follows.
    options.seed = parser.value(seedOption).toULongLong(&seedOk);
    if (!groupsOk || !contactsOk || !seedOk || options.groupCount < 0 || options.contactCount < 0)
        return failWith(QStringLiteral("--groups, --contacts and --seed take whole numbers of at least 0."));
    // For a server, the given URI is printed through shownLocation; for a folder, the path that
    // create returns is printed.
    if (onServer) {
        CreateDatabase::createOnServer(parser.value(databaseOption), options);
        print(Connection::shownLocation(parser.value(databaseOption)));
        return 0;
    }
    print(
        QDir::toNativeSeparators(CreateDatabase::create(parser.positionalArguments().constFirst(), options)));
    return 0;
}

// runSubcommand has already checked that exactly two arguments came, DB and the output file, so
// [0] and [1] exist. This holds for the other commands without options of their own below too.
int exportTo(ContactExchange::Format format, const QStringList& arguments)
{
    const int count = ContactExchange::exportFile(arguments[0], arguments[1], format);
    print(
        QStringLiteral("%1 contacts written to %2.").arg(count).arg(QDir::toNativeSeparators(arguments[1])));
    return 0;
}

int exportXlsx(const QStringList& arguments)
{
    const int count = XlsxExport::write(arguments[0], arguments[1]);
    print(
        QStringLiteral("%1 contacts written to %2.").arg(count).arg(QDir::toNativeSeparators(arguments[1])));
    return 0;
}

// Shared by the vCard, CSV and LDIF imports. It takes DB and the file or folder, plus the optional
// --group and --allow-duplicates.
int importFrom(ContactExchange::Format format, const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption groupOption(QStringLiteral("group"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption duplicatesOption(QStringLiteral("allow-duplicates"));
    parser.addOptions({groupOption, duplicatesOption});
    if (!parser.parse(QStringList{QStringLiteral("import")} + arguments))
        return failWith(parser.errorText());
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return failWith(QStringLiteral("an import takes DB and the file to import; see --help."));
    ContactImportOptions options;
    // The group name is trimmed, so `--group "  "` counts as set but empty and is refused just
    // below.
    options.fallbackGroup = parser.value(groupOption).trimmed();
    if (parser.isSet(groupOption) && options.fallbackGroup.isEmpty())
        return failWith(QStringLiteral("--group needs the name of a group."));
    options.allowDuplicates = parser.isSet(duplicatesOption);
    // The import summary is printed one line per entry of lines().
    print(ContactExchange::importFile(files[0], files[1], format, options).lines().join(u'\n'));
    return 0;
}

// Only a DatabaseError is caught here, so the message can name the source file. Any other
// exception leaves this function unhandled.
int importMdb(const QStringList& arguments)
{
    try {
        const MdbImport::Summary summary = MdbImport::run(arguments[0], arguments[1]);
        print(QStringLiteral("%1: %2 groups and %3 contacts imported.")
                  .arg(QDir::toNativeSeparators(summary.database))
                  .arg(summary.groups)
                  .arg(summary.contacts));
    } catch (const DatabaseError& error) {
        // The path goes out in native form. In the Persian text it passes through leftToRightPart,
        // and UserText::pick chooses which language is shown.
        const QString file = QDir::toNativeSeparators(arguments[0]);
        return failWith(UserText::pick(
            QStringLiteral("Cannot import %1: %2").arg(file, error.text()),
            QStringLiteral("پروندهٔ %1 آورده نشد: %2").arg(UserText::leftToRightPart(file), error.text())));
    }
    return 0;
}

// DEST may be a folder or a server URI. Since the usage text has no "DB" word, --database is never
// moved here, and a leftover "--database" fails the argument check.
int copy(const QStringList& arguments)
{
    const StoreCopy::Summary summary = StoreCopy::run(arguments[0], arguments[1]);
    print(QStringLiteral("%1: %2 groups and %3 contacts copied.")
              .arg(QDir::toNativeSeparators(summary.destination))
              .arg(summary.groups)
              .arg(summary.contacts));
    return 0;
}

// A healthy report goes to stdout with status 0; any other goes to stderr with status 1, so
// scripts can test either.
int check(const QStringList& arguments)
{
    const DatabaseCheck::Report report = DatabaseCheck::run(arguments[0]);
    QTextStream(report.healthy ? stdout : stderr) << report.lines.join(u'\n') << Qt::endl;
    return report.healthy ? 0 : 1;
}

// Opening the directory brings its text rules up to the program's where the role may
// (ServerTextUpgrade); what stays older is said on stderr.
int upgradeServer(const QStringList& arguments)
{
    // Refuses a file path before anything is opened.
    if (!Connection::isServerLocation(arguments[0]))
        return failWith(
            QStringLiteral("upgrade-server takes a postgresql:// URI; a file follows the program's "
                           "text rules whenever it is open."));
    Connection connection;
    connection.open(arguments[0]);
    const QString shown = Connection::shownLocation(arguments[0]);
    // A non-empty notice from opening is treated as failure, and the notice itself is the message.
    if (!connection.notice().isEmpty())
        return failWith(connection.notice());
    const int version =
        ServerTextUpgrade::version(connection.server(), QLatin1String(Connection::ServerSchema));
    // Version 0 means the server schema holds no directory, so the message points to create.
    if (version == 0)
        return failWith(
            QStringLiteral("%1 holds no directory; phonebook-tool create --database %1 makes one.")
                .arg(shown));
    print(QStringLiteral("The search rules on %1 are version %2; this program's are version %3.")
              .arg(shown)
              .arg(version)
              .arg(ServerText::RulesVersion));
    return 0;
}

// Prints the native form of OUT once DatabaseBackup::run has returned.
int backup(const QStringList& arguments)
{
    DatabaseBackup::run(arguments[0], arguments[1]);
    print(QStringLiteral("Backed up to %1.").arg(QDir::toNativeSeparators(arguments[1])));
    return 0;
}

int restore(const QStringList& arguments)
{
    // The kept copy's name is fixed from the current time before the restore runs, so the path
    // printed is the one the restore used.
    const QString keptCopy = DatabaseRestore::keptCopyPath(arguments[0], QDateTime::currentDateTime());
    DatabaseRestore::run(arguments[0], arguments[1], keptCopy);
    print(QStringLiteral("Restored %1 from %2; the directory as it was is kept in %3.")
              .arg(QDir::toNativeSeparators(arguments[0]), QDir::toNativeSeparators(arguments[1]),
                   QDir::toNativeSeparators(keptCopy)));
    return 0;
}

// The whole number a layout's option gives, or none once the reason is on stderr.
std::optional<qint64> requiredNumber(const QCommandLineParser& parser, const QCommandLineOption& option,
                                     const QString& layout)
{
    // The option's first name, e.g. "row", is used to word both errors.
    const QString name = option.names().constFirst();
    if (!parser.isSet(option)) {
        failWith(QStringLiteral("print %1 needs --%2 N.").arg(layout, name));
        return std::nullopt;
    }
    bool ok = false;
    // Any whole number is taken, including 0 or a negative one; the layout decides what it means.
    const qint64 value = parser.value(option).toLongLong(&ok);
    if (!ok) {
        failWith(QStringLiteral("--%1 takes a whole number, not '%2'.").arg(name, parser.value(option)));
        return std::nullopt;
    }
    return value;
}

// Positional order is layout, DB, OUT.pdf. Options are first checked against the layout, and only
// then are the ones it takes read into the request.
int printReport(const QStringList& arguments)
{
    using Layout = ReportPrinting::Layout;
    QCommandLineParser parser;
    const QCommandLineOption nameOption(QStringLiteral("name"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption groupOption(QStringLiteral("group"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption rowOption(QStringLiteral("row"), QString(), QStringLiteral("N"));
    const QCommandLineOption codeOption(QStringLiteral("code"), QString(), QStringLiteral("N"));
    parser.addOptions({nameOption, groupOption, rowOption, codeOption});
    if (!parser.parse(QStringList{QStringLiteral("print")} + arguments))
        return failWith(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 3)
        return failWith(
            QStringLiteral("print takes a layout, DB and OUT.pdf; see phonebook-tool print --help."));
    // Only the exact lowercase names are known; "List" is refused as an unknown layout.
    static const QHash<QString, Layout> layouts{{QStringLiteral("list"), Layout::List},
                                                {QStringLiteral("envelope"), Layout::Envelope},
                                                {QStringLiteral("group"), Layout::Group}};
    if (!layouts.contains(positional[0]))
        return failWith(
            QStringLiteral("unknown layout '%1'; print takes list, envelope or group.").arg(positional[0]));
    ReportPrinting::Request request;
    request.layout = layouts.value(positional[0]);
    request.database = positional[1];
    request.output = positional[2];

    // Each layout takes its own options only.
    const QHash<Layout, QList<const QCommandLineOption*>> taken{{Layout::List, {&nameOption, &groupOption}},
                                                                {Layout::Envelope, {&rowOption}},
                                                                {Layout::Group, {&codeOption}}};
    // For example, `print envelope DB out.pdf --code 3` is refused here, since the envelope layout
    // takes only --row.
    for (const QCommandLineOption* option : {&nameOption, &groupOption, &rowOption, &codeOption}) {
        if (parser.isSet(*option) && !taken.value(request.layout).contains(option))
            return failWith(
                QStringLiteral("--%1 does not apply to print %2; see phonebook-tool print --help.")
                    .arg(option->names().constFirst(), positional[0]));
    }
    switch (request.layout) {
    // --name and --group exclude each other; with neither, the request keeps both unset and the
    // list holds every contact.
    case Layout::List:
        if (parser.isSet(nameOption) && parser.isSet(groupOption))
            return failWith(QStringLiteral("--name and --group cannot be used together."));
        if (parser.isSet(nameOption))
            request.name = parser.value(nameOption);
        if (parser.isSet(groupOption))
            request.groupName = parser.value(groupOption);
        break;
    case Layout::Envelope: {
        // requiredNumber has already written the reason, so only the status is returned.
        const std::optional<qint64> row = requiredNumber(parser, rowOption, positional[0]);
        if (!row)
            return 1;
        request.row = *row;
        break;
    }
    case Layout::Group: {
        const std::optional<qint64> code = requiredNumber(parser, codeOption, positional[0]);
        if (!code)
            return 1;
        request.code = *code;
        break;
    }
    }
    const int pages = ReportPrinting::print(request);
    // "1 page" for one page, otherwise the number, as in "0 pages" or "3 pages".
    const QString written = pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages);
    print(QStringLiteral("%1 written to %2.").arg(written, QDir::toNativeSeparators(request.output)));
    return 0;
}

// The table is built once and kept in a static. Its order is the order of the general help.
const QList<Subcommand>& subcommands()
{
    using Format = ContactExchange::Format;
    // Each usage string matters to the code: "DB OUT.vcf" has two words, so export-vcard needs
    // exactly two arguments, and "DB" at index 0 is where `--database URI` lands. Changing a usage
    // text of a command without options of its own changes what it accepts.
    static const QList<Subcommand> all{
        {QStringLiteral("create"),
         QStringLiteral("[--demo [--groups N] [--contacts N] [--seed N]] (FOLDER | --database URI)"),
         QStringLiteral("ساخت پرونده تازه dbphone.mdb در پوشه، خالی یا با داده نمونه"),
         QStringLiteral(
             "Creates FOLDER/dbphone.mdb, or the tables on the PostgreSQL server of a postgresql:// URI, "
             "empty or with demo data (default 12 groups, 300 contacts, seed 1); never overwrites."),
         create},
        {QStringLiteral("export-vcard"), QStringLiteral("DB OUT.vcf"),
         QStringLiteral("بیرون بردن همه نشانی‌ها به پرونده vCard"),
         QStringLiteral("Writes every contact to a new vCard 3.0 file."),
         [](const QStringList& a) { return exportTo(Format::VCard, a); }},
        {QStringLiteral("export-csv"), QStringLiteral("DB OUT.csv"),
         QStringLiteral("بیرون بردن همه نشانی‌ها به پرونده CSV برای "
                        "صفحه‌گسترده"),
         QStringLiteral("Writes every contact to a new CSV file for spreadsheets."),
         [](const QStringList& a) { return exportTo(Format::Csv, a); }},
        {QStringLiteral("export-ldif"), QStringLiteral("DB OUT.ldif"),
         QStringLiteral("بیرون بردن همه نشانی‌ها به پرونده LDIF"),
         QStringLiteral("Writes every contact to a new LDIF file, as Thunderbird's address book reads it."),
         [](const QStringList& a) { return exportTo(Format::Ldif, a); }},
        {QStringLiteral("export-xlsx"), QStringLiteral("DB OUT.xlsx"),
         QStringLiteral("بیرون بردن همه نشانی‌ها به پرونده اکسل (xlsx)؛ "
                        "همه خانه‌ها متن، با صفر آغاز شماره‌ها"),
         QStringLiteral("Writes every contact to a new Excel workbook, right to left; every cell is text, so "
                        "numbers keep their leading zeros."),
         exportXlsx},
        {QStringLiteral("import-vcard"),
         QStringLiteral("DB (IN.vcf | FOLDER) [--group NAME] [--allow-duplicates]"),
         QStringLiteral(
             "آوردن نشانی‌های پرونده یا پوشه vCard؛ همه یا هیچ"),
         QStringLiteral("Adds the contacts of a vCard file, or of every .vcf and .vcard file in FOLDER; all "
                        "of them, or none when any is rejected. A "
                        "contact whose file names no group goes to NAME (default «بدون گروه»); one with "
                        "the name and numbers of a contact stored in its group (in any group when the file "
                        "names none) is skipped unless --allow-duplicates; one with neither a name nor a "
                        "number is skipped."),
         [](const QStringList& a) { return importFrom(Format::VCard, a); }},
        {QStringLiteral("import-csv"), QStringLiteral("DB IN.csv [--group NAME] [--allow-duplicates]"),
         QStringLiteral("آوردن نشانی‌های پرونده CSV؛ همه یا هیچ"),
         QStringLiteral("Adds the contacts of a CSV file; all of them, or none when any row is rejected. "
                        "Groups and duplicates as for import-vcard."),
         [](const QStringList& a) { return importFrom(Format::Csv, a); }},
        {QStringLiteral("import-ldif"), QStringLiteral("DB IN.ldif [--group NAME] [--allow-duplicates]"),
         QStringLiteral(
             "آوردن نشانی‌های پرونده LDIF (تاندربرد)؛ همه یا هیچ"),
         QStringLiteral(
             "Adds the contacts of an LDIF file, as Thunderbird writes its address book; all of "
             "them, or none when any entry is rejected. Groups and duplicates as for import-vcard."),
         [](const QStringList& a) { return importFrom(Format::Ldif, a); }},
        {QStringLiteral("import-mdb"), QStringLiteral("SOURCE.mdb FOLDER"),
         QStringLiteral("ساخت dbphone.mdb تازه از پرونده برنامه قدیمی"),
         QStringLiteral("Creates FOLDER/dbphone.mdb from an original desktop database file."), importMdb},
        {QStringLiteral("copy"), QStringLiteral("SOURCE DEST"),
         QStringLiteral(
             "رونوشت همه گروه‌ها و نشانی‌ها از یک پرونده یا سرور "
             "به "
             "دیگری"),
         QStringLiteral("Copies every group and contact of SOURCE (a file or a postgresql:// URI) into DEST: "
                        "a server whose tables are empty, or a FOLDER that gets a new dbphone.mdb; groups in "
                        "their order, every contact under its Row."),
         copy},
        {QStringLiteral("check"), QStringLiteral("DB"),
         QStringLiteral("وارسی درستی پرونده و جدول‌های آن"),
         QStringLiteral("Checks the file's integrity and its tables and columns."), check},
        {QStringLiteral("upgrade-server"), QStringLiteral("URI"),
         QStringLiteral("به‌روز کردن قواعد جست‌وجوی سروری که نسخهٔ پیشین برنامه ساخته، به دست "
                        "صاحب "
                        "جدول‌ها"),
         QStringLiteral(
             "Brings the Persian search rules (order, LIKE, digits()) of a directory that an earlier "
             "version made on the PostgreSQL server of URI up to this program's, in one transaction; "
             "for the owner of its tables. The program does the same when such a role opens it."),
         upgradeServer},
        {QStringLiteral("backup"), QStringLiteral("DB OUT"),
         QStringLiteral(
             "پشتیبان‌گیری در پرونده تازه، حتی هنگام کار برنامه"),
         QStringLiteral("Copies the database to a new file, safely while the program uses it."), backup},
        {QStringLiteral("restore"), QStringLiteral("DB BACKUP"),
         QStringLiteral("بازگردانی دفتر تلفن از پرونده پشتیبان، حتی هنگام کار برنامه؛ دفتر کنونی "
                        "پیش از آن نگه داشته می‌شود"),
         QStringLiteral("Brings the directory file DB back to BACKUP, a backup of it, in place: a program "
                        "that has DB open reads the restored contacts from its next step on. DB as it was "
                        "is first kept beside it as dbphone-before-restore-YYYY-MM-DD-HHMM.mdb (solar date "
                        "and time). Refuses a BACKUP that is not a whole directory, and a server's "
                        "directory."),
         restore},
        {QStringLiteral("print"),
         QStringLiteral("list DB OUT.pdf [--name TEXT | --group TEXT]\n"
                        "  phonebook-tool print envelope DB OUT.pdf --row N\n"
                        "  phonebook-tool print group DB OUT.pdf --code N"),
         QStringLiteral("چاپ در پرونده PDF، "
                        "همانند پیش‌نمایش چاپ برنامه: "
                        "فهرست نشانی‌ها "
                        "(همه یا نتیجه جستجو با نام یا گروه)، "
                        "پاکت نامه ردیف N، "
                        "یا برگه نشانی‌های گروه N"),
         QStringLiteral("Writes the pages of the program's print preview to a new PDF file: the contact "
                        "list (every contact by name, or the search window's result for a name or a group "
                        "name), the envelope of the contact in row N, or the address sheet of group N."),
         printReport},
        {QStringLiteral("sync-setup"),
         QStringLiteral("DB SERVER USER [--book NAME|URL | --new-book NAME] [--group NAME] [--every MINUTES] "
                        "[--trust FINGERPRINT]"),
         QStringLiteral(
             "برپایی همگام‌سازی با دفترچهٔ نشانی CardDAV (گوشی)"),
         QStringLiteral(
             "Finds the user's address books on a CardDAV server (RFC 6764) and makes the directory "
             "sync with the one named (or a new one); the password is read from "
             "PHONEBOOK_SYNC_PASSWORD or standard input and kept in the desktop's secret store, or "
             "in a file only the user may read. A card without a category goes to the group NAME "
             "(default «گوشی»)."),
         SyncCommands::setUp},
        {QStringLiteral("sync"), QStringLiteral("DB"),
         QStringLiteral("همگام‌سازی دوسویه با دفترچهٔ نشانی گوشی"),
         QStringLiteral("Two-way sync with the address book sync-setup chose: new, changed and deleted "
                        "contacts travel both ways; a contact changed on both sides gets the directory's "
                        "version, and the phone's is kept in the table SyncConflict. For a scheduled job."),
         SyncCommands::sync},
        {QStringLiteral("sync-conflicts"), QStringLiteral("DB FOLDER"),
         QStringLiteral("نسخه‌های گوشی که در ناسازگاری‌ها کنار گذاشته شد، هر یک در "
                        "پرونده "
                        "vCard"),
         QStringLiteral("Writes the phone's version of every contact changed on both sides, which the sync "
                        "kept, as one .vcf file each into FOLDER (never over a file there), for import-vcard "
                        "DB FOLDER to bring back."),
         SyncCommands::writeConflicts},
    };
    return all;
}

// Four lines: the command with its usage, then the Persian and the English description, each
// indented.
QString usageOf(const Subcommand& subcommand)
{
    return QStringLiteral("  phonebook-tool %1 %2\n      %3\n      %4\n")
        .arg(subcommand.name, subcommand.arguments, subcommand.persian, subcommand.english);
}

// Lists every command of the table in order, followed by the notes on DB, --database and exit
// status.
QString generalHelp()
{
    QString text = QStringLiteral("ابزار همراه دفترچه تلفن — Companion tool of the telephone directory\n\n"
                                  "Usage:\n");
    for (const Subcommand& subcommand : subcommands())
        text += usageOf(subcommand);
    return text +
           QStringLiteral("\nWherever a command takes DB, a postgresql:// URI names the directory on a "
                          "PostgreSQL server;\n--database URI may stand in the place of DB.\n"
                          "phonebook-tool COMMAND --help shows the help of one command.\n"
                          "Exit status 0 on success, 1 on any failure (the reason is on stderr).");
}

// The arguments with `--database URI` put in the place of DB, where the command takes
// one; none once the reason is on stderr.
std::optional<QStringList> withDatabaseInPlace(const Subcommand& subcommand, QStringList arguments)
{
    // The index of the word "DB" among the usage words, or -1 when the command takes none. For
    // print it is 1, after the layout word.
    const qsizetype place = subcommand.arguments.split(u' ').indexOf(QStringLiteral("DB"));
    static const QString joined = QStringLiteral("--database=");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(joined)) {
            arguments.insert(i + 1, arguments[i].mid(joined.size()));
            // joined without its last character is "--database", the option's separate form.
            arguments[i] = joined.chopped(1);
        }
    }
    // Only the first --database is moved; any later one stays and fails the argument checks.
    const qsizetype option = arguments.indexOf(QStringLiteral("--database"));
    // A command without DB, or arguments without --database, pass on unchanged apart from the
    // split above.
    if (place < 0 || option < 0)
        return arguments;
    if (option + 1 >= arguments.size() || !Connection::isServerLocation(arguments[option + 1])) {
        failWith(QStringLiteral("--database takes a postgresql:// URI."));
        return std::nullopt;
    }
    const QString uri = arguments.takeAt(option + 1);
    arguments.removeAt(option);
    // The index is capped at the list's length, so the URI goes last when fewer arguments than
    // DB's position remain. For example, `print list --database URI out.pdf` becomes [list, URI,
    // out.pdf].
    arguments.insert(std::min(place, arguments.size()), uri);
    return arguments;
}

// The order of steps: help first, then the DB substitution, then either the command's own parsing
// or the plain count check.
int runSubcommand(const Subcommand& subcommand, const QStringList& given)
{
    // "--help" or "-h" anywhere among the arguments shows this command's usage and runs nothing.
    if (given.contains(QStringLiteral("--help")) || given.contains(QStringLiteral("-h"))) {
        print(QStringLiteral("Usage:\n") + usageOf(subcommand));
        return 0;
    }
    // create is left out because its --database option is its own and replaces FOLDER instead of
    // standing for DB.
    const std::optional<QStringList> placed =
        subcommand.name == u"create" ? given : withDatabaseInPlace(subcommand, given);
    if (!placed)
        return 1;
    const QStringList& arguments = *placed;
    // These read options of their own.
    if (subcommand.name == u"create" || subcommand.name == u"print" ||
        subcommand.name.startsWith(u"import-v") || subcommand.name == u"import-csv" ||
        subcommand.name == u"import-ldif" || subcommand.name == u"sync-setup")
        return subcommand.run(arguments);
    // Commands that reach this point take exactly as many arguments as their usage text has words,
    // none starting with '-'. For example, check takes 1 and backup takes 2.
    const qsizetype wanted = subcommand.arguments.split(u' ').size();
    if (arguments.size() != wanted ||
        std::any_of(arguments.begin(), arguments.end(), [](const QString& a) { return a.startsWith(u'-'); }))
        return failWith(QStringLiteral("%1 takes exactly %2; see phonebook-tool %1 --help.")
                            .arg(subcommand.name, subcommand.arguments));
    return subcommand.run(arguments);
}

} // namespace

// The exit status is the command's own, 1 for argument errors and a caught DatabaseError, or 0 for
// help.
int main(int argc, char* argv[])
{
    // The application's type must be fixed before it is built, so argv is read directly here: only
    // print gets the GUI application that makeApplication gives.
    const bool printing = argc > 1 && qstrcmp(argv[1], "print") == 0;
    const std::unique_ptr<QCoreApplication> application =
        printing ? ReportPrinting::makeApplication(argc, argv)
                 : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("phonebook-tool"));
    // The program runs the command for what only the command can do, and shows its
    // errors in a Persian window.
    UserText::setPersian(qEnvironmentVariableIsSet(OriginalFile::PersianMessagesVariable));
    // The program's own name is dropped, so arguments[0] is the command's name.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return failWith(QStringLiteral("a command is needed.\n") + generalHelp());
    // Only a help option in first place shows the general help; after a command name, the same
    // option gives that command's help.
    if (arguments[0] == u"--help" || arguments[0] == u"-h") {
        print(generalHelp());
        return 0;
    }
    // The command name must match exactly; there are no abbreviations or case folding.
    const auto found = std::find_if(subcommands().begin(), subcommands().end(),
                                    [&arguments](const Subcommand& s) { return s.name == arguments[0]; });
    if (found == subcommands().end())
        return failWith(QStringLiteral("unknown command '%1'; see phonebook-tool --help.").arg(arguments[0]));
    // Only a DatabaseError is turned into status 1 here; the sync commands catch their own
    // exceptions.
    try {
        return runSubcommand(*found, arguments.mid(1));
    } catch (const DatabaseError& error) {
        return failWith(error.text());
    }
}
