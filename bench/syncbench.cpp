// Measures the two-way sync against a local Radicale on a directory of 10 000
// contacts, or of the count given ("syncbench 2000"): the first sync each way,
// a sync with nothing changed, and one with 10 changes on each side. Beside each
// sync's time it prints how much of it the server took to answer, and the bare
// client fetching the same cards, or the limit of requests. It never fails
// because of a time.

#include "../tests/support/DavServer.h"
#include "exchange/VCardFormat.h"
#include "store/Connection.h"
#include "store/Statement.h"
#include "sync/CardDavClient.h"
#include "sync/PhoneSync.h"
#include "sync/SyncSettings.h"
#include "tools/CreateDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int ContactCount = 10000;
constexpr int Changes = 10;

struct Measured
{
    double seconds = 0;
    int requests = 0;
    double serverSeconds = 0; // waiting for the server's answers
};

void line(const char* what, const Measured& measured, const char* besideWhat, const Measured& beside)
{
    std::printf("%-40s %8.2f s %6d requests (server answering %7.2f s)   %-30s %7.2f s %6d requests\n", what,
                measured.seconds, measured.requests, measured.serverSeconds, besideWhat, beside.seconds,
                beside.requests);
    std::fflush(stdout);
}

CardDavAccount accountOf(const DavServer& server)
{
    CardDavAccount account;
    account.server = server.baseUrl();
    account.user = server.user();
    account.password = server.password();
    account.timeoutMs = 120000;
    return account;
}

QUrl newBook(const DavServer& server, const QString& name)
{
    CardDavClient client(accountOf(server));
    return client.createAddressBook(name).url;
}

void setUp(const QString& database, const DavServer& server, const QUrl& book)
{
    Connection connection;
    connection.open(database);
    SyncSettings settings;
    settings.server = server.baseUrl();
    settings.user = server.user();
    settings.book = book;
    settings.fallbackGroup = QStringLiteral("گوشی");
    SyncSettings::write(connection, settings);
}

Measured timedSync(const QString& database, const DavServer& server)
{
    QElapsedTimer timer;
    timer.start();
    const SyncSummary summary = PhoneSync::run(database, server.password());
    const double seconds = timer.elapsed() / 1000.0;
    for (const QString& said : summary.lines())
        std::printf("    %s\n", qPrintable(said));
    return {seconds, summary.requests, summary.serverMs / 1000.0};
}

QString demoDirectory(const QString& folder, int contacts)
{
    QDir().mkpath(folder);
    CreateDatabase::Options options;
    options.demo = true;
    options.contactCount = contacts;
    options.groupCount = 50;
    return CreateDatabase::create(folder, options);
}

QString emptyDirectory(const QString& folder)
{
    QDir().mkpath(folder);
    return CreateDatabase::create(folder, CreateDatabase::Options());
}

// The bare client: the listing and every card of `book` fetched.
Measured bareFetch(const DavServer& server, const QUrl& book)
{
    CardDavClient client(accountOf(server));
    QElapsedTimer timer;
    timer.start();
    QStringList hrefs;
    for (const RemoteCard& card : client.cards(book))
        hrefs << card.href;
    client.fetch(book, hrefs);
    return {timer.elapsed() / 1000.0, client.requests(), client.waitedMs() / 1000.0};
}

// The names of the contacts changed.
QStringList changeInDirectory(const QString& database, int count)
{
    Connection connection;
    connection.open(database);
    const QString first = QStringLiteral("(SELECT Row FROM Phone ORDER BY Row LIMIT %1)").arg(count);
    QStringList names;
    Statement named(connection, QStringLiteral("SELECT Name FROM Phone WHERE Row IN %1").arg(first));
    while (named.step())
        names << named.text(0);
    connection.execute(QStringLiteral("UPDATE Phone SET City = City || ' ۲' WHERE Row IN %1").arg(first));
    return names;
}

// Cards of other contacts than `changedHere`, changed as a phone would.
void changeOnPhone(const DavServer& server, const QUrl& book, int count, const QStringList& changedHere)
{
    CardDavClient client(accountOf(server));
    QStringList hrefs;
    for (const RemoteCard& card : client.cards(book))
        if (hrefs.size() < count * 3)
            hrefs << card.href;
    int changed = 0;
    for (const RemoteCard& card : client.fetch(book, hrefs)) {
        if (changed == count)
            break;
        QString text = QString::fromUtf8(card.vcard);
        if (changedHere.contains(VCardFormat::read(card.vcard).records.value(0).text(QStringLiteral("Name"))))
            continue;
        text.replace(QStringLiteral("\nFN:"), QStringLiteral("\nFN:ویرایش "));
        client.put(card.href, text.toUtf8(), card.etag);
        ++changed;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc > 1)
        ContactCount = std::atoi(argv[1]);
    DavServer server(DavServer::Kind::Radicale);
    if (!server.missing().isEmpty() || !server.start()) {
        std::fprintf(stderr, "syncbench: %s\n", qPrintable(server.missing() + server.error()));
        return 1;
    }
    QTemporaryDir folders;
    std::printf("Sync of %d contacts with a local Radicale %s\n\n", ContactCount,
                qPrintable(server.baseUrl().toString()));

    // Directory to phone: a full directory, an empty address book.
    const QString full = demoDirectory(folders.filePath(QStringLiteral("full")), ContactCount);
    const QUrl outBook = newBook(server, QStringLiteral("out"));
    setUp(full, server, outBook);
    const Measured out = timedSync(full, server);
    line("first sync, directory -> address book", out, "limit: list, a PUT a card, list",
         {0, ContactCount + 2});

    // Phone to directory: an empty directory, the full address book.
    const QString empty = emptyDirectory(folders.filePath(QStringLiteral("empty")));
    setUp(empty, server, outBook);
    const Measured bareIn = bareFetch(server, outBook);
    line("first sync, address book -> directory", timedSync(empty, server), "bare client: listing+multiget",
         bareIn);

    // Nothing changed, then ten changes on each side.
    timedSync(full, server);
    line("sync with nothing changed", timedSync(full, server), "limit", {0, 1});
    changeOnPhone(server, outBook, Changes, changeInDirectory(full, Changes));
    line("sync with 10 changes on each side", timedSync(full, server), "limit: 2 list, 2 multiget, 10 PUT",
         {0, 2 + 2 + Changes});
    return 0;
}
