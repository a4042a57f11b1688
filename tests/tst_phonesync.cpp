/*
 * Runs the phone sync against a real CardDAV server and checks both ends afterwards. `init` starts
 * a `DavServer`, fills a `TestDatabase` with two groups, picks or creates an address book and
 * stores the `SyncSettings`. A `Phone`, a second `CardDavClient` on the same book, writes cards as
 * a phone would. Each test then calls `PhoneSync::run` and compares the `SyncSummary`, the
 * directory's rows and the server's cards. The `(int, int)` callback of `run` is called while the
 * sync is under way. The tests use it to change the book mid-sync, to start a second sync, or to
 * return false so the sync gives up.
 */
#include "exchange/DirectoryIdentity.h"
#include "exchange/VCardMerge.h"
#include "store/UserText.h"
#include "support/DavServer.h"
#include "support/TestDatabase.h"
#include "sync/CardDavClient.h"
#include "sync/CardDavError.h"
#include "sync/PhoneSync.h"
#include "sync/SyncError.h"
#include "sync/SyncSettings.h"

#include <QSet>
#include <QtTest>
#include <thread>

namespace {

// A missing fixture stops the whole run through `qFatal`, not just the current test.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A fixture card under another UID, so that one phone can hold several.
QByteArray withUid(QByteArray card, const QString& uid)
{
    // The optional leading newline is captured so that `\1` puts it back. For example,
    // "\r\nUID:abc\r\n" becomes "\r\nUID:phone-3\r\n", because `[^\r\n]*` stops before the `\r`. A
    // card with no UID line comes back unchanged.
    static const QRegularExpression line(QStringLiteral("(^|\\n)UID:[^\\r\\n]*"));
    QString text = QString::fromUtf8(card);
    text.replace(line, QStringLiteral("\\1UID:") + uid);
    return text.toUtf8();
}

// The name as `VCardMerge` maps the card onto the directory's Name field, so it compares directly
// with the rows of `directoryNames`.
QString nameOfCard(const QByteArray& card)
{
    return VCardMerge::fields(card).text(QStringLiteral("Name"));
}

// The content lines of a card with one of `properties`, unfolded, each with its
// name upper-cased, in sorted order: a server may store a card with its
// properties reordered and their names in upper case (Radicale does).
QStringList linesOf(const QByteArray& card, const QStringList& properties)
{
    QString text = QString::fromUtf8(card);
    // Unfolds continuation lines: a line break followed by a space or tab is removed, so
    // "NOTE:ab\r\n cd" becomes "NOTE:abcd".
    text.replace(QRegularExpression(QStringLiteral("\\r?\\n[ \\t]")), QString());
    QStringList kept;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\\r?\\n")))) {
        const qsizetype end = line.indexOf(QRegularExpression(QStringLiteral("[;:]")));
        const QString head = line.left(end).toUpper();
        // `section(u'.', -1)` drops a group prefix, so "item1.X-ABLABEL" matches X-ABLABEL. The
        // kept line still carries the upper-cased prefix.
        if (properties.contains(head.section(u'.', -1)))
            kept << head + line.mid(end);
    }
    // Sorting makes two cards compare equal whatever order the server stores their properties in.
    kept.sort();
    return kept;
}

// The properties that must survive a directory-side edit untouched, as checked in
// `editsTravelAndKeepWhatTheDirectoryLacks`.
const QStringList PhoneOnly{QStringLiteral("PHOTO"), QStringLiteral("EMAIL"),     QStringLiteral("BDAY"),
                            QStringLiteral("NOTE"),  QStringLiteral("X-ABLABEL"), QStringLiteral("URL")};

} // namespace

// A phone on the same address book: a second client that writes, edits and
// deletes cards as Android (DAVx⁵) and iOS write them.
class Phone
{
public:
    Phone(const CardDavAccount& account, const QUrl& book) : m_client(account), m_book(book) {}

    QString add(const QByteArray& card)
    {
        // The UUID is appended straight to the book's path, so the href lies inside the book only
        // when that path ends in a slash.
        const QString href = m_book.path() + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".vcf";
        m_client.put(href, card, QString());
        return href;
    }

    // `value(0)` yields a default `RemoteCard`, with an empty href and vcard, when the fetch
    // returns nothing.
    RemoteCard card(const QString& href) { return m_client.fetch(m_book, {href}).value(0); }

    // Replaces `from` by `to` in the card's text, as an edit on the phone would.
    void edit(const QString& href, const QString& from, const QString& to)
    {
        // The write below sends the ETag fetched here. A test can therefore edit between a sync's
        // fetch and its write and make that write go stale.
        const RemoteCard current = card(href);
        QString text = QString::fromUtf8(current.vcard);
        // On a miss, `QVERIFY2` records the failure and returns from `edit` only, so nothing is
        // written. The calling test goes on.
        QVERIFY2(text.contains(from), qPrintable(from));
        text.replace(from, to);
        m_client.put(href, text.toUtf8(), current.etag);
    }

    void remove(const QString& href) { m_client.remove(href, card(href).etag); }

    // Every card in the address book by href.
    QHash<QString, RemoteCard> cards()
    {
        QStringList hrefs;
        // Lists the book for hrefs first, then fetches them all in one call. The fetch is skipped
        // for an empty book.
        for (const RemoteCard& card : m_client.cards(m_book))
            hrefs << card.href;
        QHash<QString, RemoteCard> result;
        if (!hrefs.isEmpty())
            for (const RemoteCard& card : m_client.fetch(m_book, hrefs))
                result.insert(card.href, card);
        return result;
    }

    // The card of the contact named `name`.
    RemoteCard named(const QString& name)
    {
        // Returns the first card with that name, or an empty `RemoteCard` when none has it.
        for (const RemoteCard& card : cards())
            if (nameOfCard(card.vcard) == name)
                return card;
        return {};
    }

    QStringList names()
    {
        QStringList result;
        for (const RemoteCard& card : cards())
            result << nameOfCard(card.vcard);
        // Sorted so that it can be compared with the sorted `directoryNames`.
        result.sort();
        return result;
    }

private:
    CardDavClient m_client;
    QUrl m_book;
};

class PhoneSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstSyncTravelsBothWays();
    void firstSyncWithBothSidesFullDoublesNothing();
    void editsTravelAndKeepWhatTheDirectoryLacks();
    void bothSidesChangedKeepsThePhonesVersion();
    void aCardChangedDuringTheSyncIsFetchedAgain();
    void deletionsOnlyOfSyncedContacts();
    void brokenOffSyncIsFinishedByTheNext_data();
    void brokenOffSyncIsFinishedByTheNext();
    void theCommandSetsUpSyncsAndGivesConflictsBack();
    void killedSyncIsFinishedByTheNext();
    void aRefusedCardIsNamedAndTheRestGoOn();
    void refusedAccessChangesNothing();
    void oneDeskSyncsAtATime();

private:
    // The server, user and book come from the settings that `init` stored in the database. Only
    // the password is passed here.
    SyncSummary sync() { return PhoneSync::run(m_db->path(), m_server->password()); }
    QStringList directoryNames() const
    {
        QStringList names = m_db->rows(QStringLiteral("SELECT Name FROM Phone"));
        names.sort();
        return names;
    }
    CardDavAccount account() const
    {
        CardDavAccount account;
        account.server = m_server->baseUrl();
        // User and password are set only for a server that needs a password; otherwise both stay
        // empty.
        account.user = m_server->needsPassword() ? m_server->user() : QString();
        account.password = m_server->needsPassword() ? m_server->password() : QString();
        return account;
    }

    std::unique_ptr<DavServer> m_server;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Phone> m_phone;
    QUrl m_book;
};

void PhoneSyncTest::init()
{
    // A non-empty `missing()` means the server cannot be run here. `QSKIP` in `init` skips the
    // test function it precedes.
    m_server = std::make_unique<DavServer>();
    if (const QString missing = m_server->missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    m_db = std::make_unique<TestDatabase>();
    m_db->addGroup(1, QStringLiteral("دوستان"));
    m_db->addGroup(2, QStringLiteral("همکاران"));
    CardDavClient setUp(account());
    // A new Radicale user has no address book; Xandikos makes one.
    const QList<AddressBook> books = setUp.addressBooks();
    // Uses the first existing book when there is one, otherwise one created here. Every test's
    // `m_phone` and settings point at this URL.
    m_book =
        books.isEmpty() ? setUp.createAddressBook(QStringLiteral("مخاطبان")).url : books.constFirst().url;
    SyncSettings settings;
    settings.server = account().server;
    settings.user = account().user;
    settings.book = m_book;
    // The group that phone cards without a category are filed under, as `firstSyncTravelsBothWays`
    // checks.
    settings.fallbackGroup = QStringLiteral("گوشی");
    Connection connection;
    connection.open(m_db->path());
    SyncSettings::write(connection, settings);
    m_phone = std::make_unique<Phone>(account(), m_book);
}

void PhoneSyncTest::cleanup()
{
    // Tears down in the reverse order of `init`. Turning Persian off undoes
    // `refusedAccessChangesNothing`, so later tests read their messages in English.
    m_phone.reset();
    m_db.reset();
    m_server.reset();
    UserText::setPersian(false);
}

void PhoneSyncTest::firstSyncTravelsBothWays()
{
    // The fields are positional. Index 3 is read back as Mobil and index 4 as City, so Kaveh has
    // mobile 09121112233 and city تهران.
    m_db->addContact(1, QStringLiteral("کاوه مرادی"), {"", "", "", "09121112233", "تهران"});
    m_db->addContact(2, QStringLiteral("مهسا احمدی"), {"88776655", "", "", "", "", "", "021"});
    const QByteArray android = fixture(QStringLiteral("phone-android.vcf"));
    const QByteArray ios = fixture(QStringLiteral("phone-ios.vcf"));
    const QByteArray v4 = fixture(QStringLiteral("phone-v4.vcf"));
    for (const QByteArray& card : {android, ios, v4})
        m_phone->add(card);

    const SyncSummary first = sync();
    // The three phone cards enter the directory and the two directory contacts reach the book.
    QCOMPARE(first.directory.added, 3);
    QCOMPARE(first.book.added, 2);
    QVERIFY(first.conflicts.isEmpty());
    QStringList everyone{QStringLiteral("کاوه مرادی"), QStringLiteral("مهسا احمدی"), nameOfCard(android),
                         nameOfCard(ios), nameOfCard(v4)};
    everyone.sort();
    QCOMPARE(directoryNames(), everyone);
    QCOMPARE(m_phone->names(), everyone);

    // The directory's contacts reach the phone whole; the phone's are filed by their
    // category, or under the group chosen at set-up.
    const ContactRecord kaveh = VCardMerge::fields(m_phone->named(QStringLiteral("کاوه مرادی")).vcard);
    QCOMPARE(kaveh.text(QStringLiteral("Mobil")), QStringLiteral("09121112233"));
    QCOMPARE(kaveh.text(QStringLiteral("City")), QStringLiteral("تهران"));
    QCOMPARE(kaveh.groupName, QStringLiteral("دوستان"));
    for (const QByteArray& card : {android, ios, v4}) {
        const ContactRecord fields = VCardMerge::fields(card);
        // A card with no category is expected under the fallback group set in `init`.
        const QString group = fields.groupName.isEmpty() ? QStringLiteral("گوشی") : fields.groupName;
        // `rows` joins a row's columns with '|', so each expected row is group, '|', then mobile.
        QCOMPARE(
            m_db->rows(QStringLiteral("SELECT g.Name, p.Mobil FROM Phone p JOIN Grp g ON g.Code = p.Code "
                                      "WHERE p.Name = '%1'")
                           .arg(fields.text(QStringLiteral("Name")))),
            QStringList{group + u'|' + fields.text(QStringLiteral("Mobil"))});
    }

    // With nothing changed on either side, a sync is one request and changes nothing.
    const SyncSummary again = sync();
    QVERIFY2(again.nothingChanged(), qPrintable(again.lines().join(u'\n')));
    // With a current sync token, the whole sync takes a single request.
    QCOMPARE(again.requests, 1);

    // A token the server no longer knows (a server restored from a backup): the
    // whole listing, its ETags compared with the cards synced, finds nothing to do.
    m_db->exec(QStringLiteral("UPDATE SyncBook SET Token = 'http://radicale.org/ns/sync/forgotten'"));
    const SyncSummary forgotten = sync();
    QVERIFY2(forgotten.nothingChanged(), qPrintable(forgotten.lines().join(u'\n')));
    QCOMPARE(forgotten.requests, 2);
    QCOMPARE(directoryNames(), everyone);
    QVERIFY(sync().nothingChanged());
}

void PhoneSyncTest::firstSyncWithBothSidesFullDoublesNothing()
{
    // The phone has the same people: one from an earlier export with the
    // directory's UID, one typed on the phone with its numbers in another form.
    m_db->addContact(1, QStringLiteral("رضا کریمی"), {"", "", "", "09123334455"});
    m_db->addContact(2, QStringLiteral("سارا نیکپور"), {"", "", "", "09350001122"});
    // The first sync writes both contacts, with the directory's UIDs, into the first book. That
    // book's cards are then copied below.
    QVERIFY(sync().book.added == 2);
    const QHash<QString, RemoteCard> exported = m_phone->cards();
    // A new address book with the same cards, and the phone's own copy of Sara.
    CardDavClient client(account());
    const AddressBook second = client.createAddressBook(QStringLiteral("دوم"));
    Phone otherPhone(account(), second.url);
    for (const RemoteCard& card : exported)
        if (nameOfCard(card.vcard) == QStringLiteral("رضا کریمی"))
            otherPhone.add(card.vcard);
    otherPhone.add(
        QByteArrayLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:typed-on-the-phone\r\nFN:سارا نیکپور\r\n"
                          "N:نیکپور;سارا;;;\r\nTEL;TYPE=CELL:+98 935 000 1122\r\n"
                          "EMAIL:sara@example.com\r\nEND:VCARD\r\n"));
    Connection connection;
    connection.open(m_db->path());
    // Dereferences the settings that `init` wrote. The next sync runs against a book it has never
    // synced with.
    SyncSettings settings = *SyncSettings::read(connection);
    settings.book = second.url;
    SyncSettings::write(connection, settings);

    const SyncSummary first = sync();
    // Neither side gains a contact. Reza pairs with the copy of his own card, and Sara pairs with
    // the phone's card even though its number is written "+98 935 000 1122".
    QCOMPARE(first.directory.added, 0);
    QCOMPARE(first.book.added, 0);
    QCOMPARE(directoryNames().size(), 2);
    QCOMPARE(otherPhone.cards().size(), 2);
    // The phone's own card keeps its e-mail address and its UID.
    const RemoteCard sara = otherPhone.named(QStringLiteral("سارا نیکپور"));
    QVERIFY(sara.vcard.contains("EMAIL:sara@example.com"));
    QVERIFY(sara.vcard.contains("UID:typed-on-the-phone"));
}

void PhoneSyncTest::editsTravelAndKeepWhatTheDirectoryLacks()
{
    m_db->addContact(1, QStringLiteral("کاوه مرادی"), {"", "", "", "09121112233"});
    const QByteArray android = fixture(QStringLiteral("phone-android.vcf"));
    const QString androidName = nameOfCard(android);
    const QString href = m_phone->add(android);
    sync();
    // Taken from the fixture before any sync edit. The check below guarantees the later
    // comparisons have lines to compare.
    const QStringList phoneOnly = linesOf(android, PhoneOnly);
    QVERIFY(!phoneOnly.isEmpty());

    // One edit on each side.
    m_db->exec(QStringLiteral("UPDATE Phone SET Mobil = '09129998877' WHERE Name = 'کاوه مرادی'"));
    // Renames the phone's card by appending " (کار)". The directory row is then counted under that
    // new name.
    m_phone->edit(href, QStringLiteral("FN:") + androidName, QStringLiteral("FN:") + androidName + " (کار)");
    SyncSummary summary = sync();
    QCOMPARE(summary.directory.changed, 1);
    QCOMPARE(summary.book.changed, 1);
    QCOMPARE(
        VCardMerge::fields(m_phone->named(QStringLiteral("کاوه مرادی")).vcard).text(QStringLiteral("Mobil")),
        QStringLiteral("09129998877"));
    QCOMPARE(
        m_db->rows(QStringLiteral("SELECT count(*) FROM Phone WHERE Name = '%1 (کار)'").arg(androidName)),
        QStringList{"1"});

    // Two rounds of edits in the directory leave the phone's photo, e-mail,
    // birthday, note and labels as they were.
    for (const QString& city : {QStringLiteral("اصفهان"), QStringLiteral("شیراز")}) {
        // With `arg(city, androidName)`, '%2%' becomes the name followed by a literal '%'. The
        // LIKE is therefore a prefix match that also finds the renamed "… (کار)" row.
        m_db->exec(QStringLiteral("UPDATE Phone SET City = '%1', Ad1 = 'خیابان %1' WHERE Name LIKE '%2%'")
                       .arg(city, androidName));
        summary = sync();
        // Only the card changes, and its phone-only lines must match the fixture's after each
        // round.
        QCOMPARE(summary.book.changed, 1);
        const RemoteCard card = m_phone->card(href);
        QCOMPARE(VCardMerge::fields(card.vcard).text(QStringLiteral("City")), city);
        QCOMPARE(linesOf(card.vcard, PhoneOnly), phoneOnly);
    }
}

void PhoneSyncTest::bothSidesChangedKeepsThePhonesVersion()
{
    m_db->addContact(1, QStringLiteral("کاوه مرادی"), {"", "", "", "09121112233"});
    sync();
    const QString href = m_phone->named(QStringLiteral("کاوه مرادی")).href;
    m_db->exec(QStringLiteral("UPDATE Phone SET Mobil = '09120000001' WHERE Name = 'کاوه مرادی'"));
    m_phone->edit(href, QStringLiteral("09121112233"), QStringLiteral("09350000002"));

    const SyncSummary summary = sync();
    // Both sides changed the mobile number. The directory's value goes to the card, and the
    // contact is reported as a conflict.
    QCOMPARE(summary.conflicts, QStringList{QStringLiteral("کاوه مرادی")});
    QCOMPARE(VCardMerge::fields(m_phone->card(href).vcard).text(QStringLiteral("Mobil")),
             QStringLiteral("09120000001"));
    QCOMPARE(m_db->rows(QStringLiteral("SELECT Mobil FROM Phone")), QStringList{"09120000001"});
    // The phone's version is kept where it can be had back.
    const QStringList kept = m_db->rows(QStringLiteral("SELECT Name, Card FROM SyncConflict"));
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept[0].startsWith(QStringLiteral("کاوه مرادی|")));
    QVERIFY(kept[0].contains(QStringLiteral("09350000002")));
    QVERIFY(sync().nothingChanged());
}

void PhoneSyncTest::aCardChangedDuringTheSyncIsFetchedAgain()
{
    m_db->addContact(1, QStringLiteral("کاوه مرادی"), {"", "", "", "09121112233"});
    sync();
    const QString href = m_phone->named(QStringLiteral("کاوه مرادی")).href;
    m_db->exec(QStringLiteral("UPDATE Phone SET Mobil = '09120000001'"));
    // The phone writes after the sync fetched the card and before it writes it back:
    // the write is refused (412), the card fetched again, and the phone's version kept.
    bool edited = false;
    // `std::exchange` returns the old flag, so the phone edits only on the first callback.
    // Returning true lets the sync go on.
    const SyncSummary summary = PhoneSync::run(m_db->path(), m_server->password(), [&](int, int) {
        if (!std::exchange(edited, true))
            m_phone->edit(href, QStringLiteral("09121112233"), QStringLiteral("09350000002"));
        return true;
    });
    QVERIFY(edited);
    QCOMPARE(summary.conflicts, QStringList{QStringLiteral("کاوه مرادی")});
    QCOMPARE(VCardMerge::fields(m_phone->card(href).vcard).text(QStringLiteral("Mobil")),
             QStringLiteral("09120000001"));
    QCOMPARE(m_db->rows(QStringLiteral("SELECT count(*) FROM SyncConflict WHERE Card LIKE '%09350000002%'")),
             QStringList{"1"});
    QVERIFY(sync().nothingChanged());
}

void PhoneSyncTest::deletionsOnlyOfSyncedContacts()
{
    m_db->addContact(1, QStringLiteral("حذف در دفترچه"), {"", "", "", "09120000001"});
    m_db->addContact(1, QStringLiteral("حذف در گوشی"), {"", "", "", "09120000002"});
    m_db->addContact(1, QStringLiteral("ماندنی"), {"", "", "", "09120000003"});
    sync();
    // One contact deleted on each side after a sync that both had seen.
    m_db->exec(QStringLiteral("DELETE FROM Phone WHERE Name = 'حذف در دفترچه'"));
    m_phone->remove(m_phone->named(QStringLiteral("حذف در گوشی")).href);
    // Added on each side since the last sync: never deleted by it.
    m_db->addContact(1, QStringLiteral("تازه در دفترچه"), {"", "", "", "09120000004"});
    // A fresh UID makes this a new card, not one the earlier sync paired.
    m_phone->add(withUid(fixture(QStringLiteral("phone-ios.vcf")), QStringLiteral("new-on-the-phone")));

    const SyncSummary summary = sync();
    // Each deletion crosses to the other side by name. The contacts added since the last sync stay
    // on both sides.
    QCOMPARE(summary.book.deleted, QStringList{QStringLiteral("حذف در دفترچه")});
    QCOMPARE(summary.directory.deleted, QStringList{QStringLiteral("حذف در گوشی")});
    QStringList expected{QStringLiteral("ماندنی"), QStringLiteral("تازه در دفترچه"),
                         nameOfCard(fixture(QStringLiteral("phone-ios.vcf")))};
    expected.sort();
    QCOMPARE(directoryNames(), expected);
    QCOMPARE(m_phone->names(), expected);
}

void PhoneSyncTest::brokenOffSyncIsFinishedByTheNext_data()
{
    QTest::addColumn<bool>("serverStops");
    QTest::newRow("server gone") << true;
    QTest::newRow("given up") << false;
}

void PhoneSyncTest::brokenOffSyncIsFinishedByTheNext()
{
    QFETCH(bool, serverStops);
    // `arg(i, 7, 10, '0')` pads to seven digits, so i = 5 gives 09120000005.
    for (int i = 0; i < 40; ++i)
        m_db->addContact(1, QStringLiteral("مخاطب %1").arg(i),
                         {"", "", "", QStringLiteral("0912%1").arg(i, 7, 10, QChar(u'0'))});
    for (int i = 0; i < 10; ++i)
        m_phone->add(withUid(fixture(QStringLiteral("phone-v4.vcf")), QStringLiteral("phone-%1").arg(i)));
    int steps = 0;
    try {
        // The first 24 callbacks continue. On the 25th, the sync either loses its server and goes
        // on, or is told to give up by a false return.
        PhoneSync::run(m_db->path(), m_server->password(), [&](int, int) {
            if (++steps < 25)
                return true;
            if (serverStops)
                m_server->stop();
            return serverStops;
        });
        // Reached only if `run` returns instead of throwing.
        QFAIL("the sync went through");
    } catch (const CardDavError& error) {
        QVERIFY(serverStops);
        // A stopped server may show up as an address error or a network error.
        QVERIFY(error.kind() == CardDavError::Kind::Address || error.kind() == CardDavError::Kind::Network);
    } catch (const SyncError& error) {
        QVERIFY(!serverStops);
        QCOMPARE(error.kind(), SyncError::Kind::GivenUp);
    }
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    const SyncSummary finished = sync();
    QVERIFY(finished.conflicts.isEmpty());
    const QHash<QString, RemoteCard> cards = m_phone->cards();
    // 40 directory contacts plus 10 phone cards make 50. The ten share one name, which gives 41
    // distinct names.
    QCOMPARE(cards.size(), 50);
    QCOMPARE(directoryNames().size(), 50);
    QSet<QString> names;
    for (const RemoteCard& card : cards)
        names.insert(nameOfCard(card.vcard));
    QCOMPARE(names.size(), 41);
    QVERIFY(sync().nothingChanged());
}

// phonebook-tool's sync-setup, sync and sync-conflicts, as a scheduled job uses them.
void PhoneSyncTest::theCommandSetsUpSyncsAndGivesConflictsBack()
{
    m_db->addContact(1, QStringLiteral("کاوه مرادی"), {"", "", "", "09121112233"});
    QTemporaryDir folder;
    // Points the tool's config folder into the temporary folder, feeds `input` on stdin and closes
    // it, and waits up to 60 s. It returns the exit code together with stdout and stderr.
    const auto tool = [&](const QStringList& arguments, const QByteArray& input = {}) {
        QProcess job;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        job.setProcessEnvironment(environment);
        job.start(QStringLiteral(PHONEBOOK_TOOL), arguments);
        job.write(input);
        job.closeWriteChannel();
        job.waitForFinished(60000);
        return std::pair{job.exitCode(),
                         QString::fromUtf8(job.readAllStandardOutput() + job.readAllStandardError())};
    };
    const QString server = m_server->baseUrl().toString();
    // A server that needs no password still gets a user argument.
    const QString user = m_server->needsPassword() ? m_server->user() : QStringLiteral("phone");
    // Sets up sync with a new book named کارها; the password is the first stdin line.
    auto [status, said] = tool({QStringLiteral("sync-setup"), m_db->path(), server, user,
                                QStringLiteral("--new-book"), QStringLiteral("کارها")},
                               m_server->password().toUtf8() + '\n');
    QVERIFY2(status == 0, qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("کارها")), qPrintable(said));
    std::tie(status, said) = tool({QStringLiteral("sync"), m_db->path()});
    QVERIFY2(status == 0, qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("In the address book: 1 contact added.")), qPrintable(said));

    Connection connection;
    connection.open(m_db->path());
    // Reads the book the tool created from the settings it stored in the database.
    Phone phone(account(), SyncSettings::read(connection)->book);
    const QString href = phone.named(QStringLiteral("کاوه مرادی")).href;
    m_db->exec(QStringLiteral("UPDATE Phone SET Mobil = '09120000001'"));
    phone.edit(href, QStringLiteral("09121112233"), QStringLiteral("09350000002"));
    std::tie(status, said) = tool({QStringLiteral("sync"), m_db->path()});
    // The tool names the conflicted contact in its output.
    QVERIFY2(said.contains(QStringLiteral("the phone's kept (sync-conflicts): کاوه مرادی.")),
             qPrintable(said));

    const QString kept = folder.filePath(QStringLiteral("kept"));
    // Writes the kept conflict cards into `kept`. The first is conflict-1.vcf, which holds the
    // phone's number.
    std::tie(status, said) = tool({QStringLiteral("sync-conflicts"), m_db->path(), kept});
    QVERIFY2(status == 0, qPrintable(said));
    QFile card(kept + QStringLiteral("/conflict-1.vcf"));
    QVERIFY(card.open(QIODevice::ReadOnly));
    const ContactRecord phoneVersion = VCardMerge::fields(card.readAll());
    QCOMPARE(phoneVersion.text(QStringLiteral("Mobil")), QStringLiteral("09350000002"));
}

void PhoneSyncTest::killedSyncIsFinishedByTheNext()
{
    constexpr int Contacts = 150;
    for (int i = 0; i < Contacts; ++i)
        m_db->addContact(1, QStringLiteral("مخاطب %1").arg(i),
                         {"", "", "", QStringLiteral("0912%1").arg(i, 7, 10, QChar(u'0'))});
    // The scheduled job, killed while it writes cards.
    QProcess job;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The scheduled job gets its password from this environment variable rather than from stdin.
    environment.insert(QStringLiteral("PHONEBOOK_SYNC_PASSWORD"), m_server->password());
    job.setProcessEnvironment(environment);
    job.start(QStringLiteral(PHONEBOOK_TOOL), {QStringLiteral("sync"), m_db->path()});
    QVERIFY(job.waitForStarted());
    // Polls the server until at least 20 cards exist, for up to 60 s. The job is then killed in
    // the middle of its writes.
    QTRY_VERIFY_WITH_TIMEOUT(m_phone->cards().size() >= 20, 60000);
    job.kill();
    job.waitForFinished();
    const qsizetype before = m_phone->cards().size();
    QVERIFY2(before < Contacts, "the job finished before it was killed");

    // The server may still finish the request the job was killed in after it was
    // counted: the next sync writes at most the rest, and every contact once.
    const SyncSummary finished = sync();
    QVERIFY(finished.book.added <= Contacts - before);
    QVERIFY(finished.book.added >= Contacts - before - 1);
    QSet<QString> names;
    for (const RemoteCard& card : m_phone->cards())
        names.insert(nameOfCard(card.vcard));
    // Every contact reaches the book once, with no duplicates.
    QCOMPARE(m_phone->cards().size(), Contacts);
    QCOMPARE(names.size(), Contacts);
    QCOMPARE(directoryNames().size(), Contacts);
    QVERIFY(sync().nothingChanged());
}

void PhoneSyncTest::aRefusedCardIsNamedAndTheRestGoOn()
{
    // The test needs a server that refuses a second card with the same UID.
    if (m_server->kind() != DavServer::Kind::Radicale)
        QSKIP("Only Radicale refuses a second card of one UID");
    for (const QString& name : {QStringLiteral("الف"), QStringLiteral("ب"), QStringLiteral("پ")})
        m_db->addContact(1, name, {"", "", "", "0912000000" + QString::number(name.size())});
    Connection connection;
    connection.open(m_db->path());
    const qint64 row =
        m_db->rows(QStringLiteral("SELECT Row FROM Phone WHERE Name = 'ب'")).value(0).toLongLong();
    // The UID the sync will give ب, computed the same way from the directory's identity and the
    // row.
    const QString uid = DirectoryIdentity::contactUid(DirectoryIdentity::obtain(connection), row);
    // While the sync runs, the phone writes a card of the UID the sync is about to give ب.
    bool written = false;
    // On the first callback, the phone writes a card with that UID, so the sync's own write of ب
    // is refused.
    const SyncSummary summary = PhoneSync::run(m_db->path(), m_server->password(), [&](int, int) {
        if (!std::exchange(written, true))
            m_phone->add(withUid(fixture(QStringLiteral("phone-v4.vcf")), uid));
        return true;
    });
    // Only ب is skipped, named with its reason, and the other two are still added.
    QCOMPARE(summary.skipped.size(), 1);
    QVERIFY2(summary.skipped[0].startsWith(QStringLiteral("ب: ")), qPrintable(summary.skipped[0]));
    QCOMPARE(summary.book.added, 2);
    // The next sync finds the phone's card of that UID and pairs it with ب: nothing doubles.
    const SyncSummary next = sync();
    QVERIFY(next.skipped.isEmpty());
    QCOMPARE(next.directory.added, 0);
    QCOMPARE(m_phone->names(), directoryNames());
    QCOMPARE(directoryNames().size(), 3);
}

void PhoneSyncTest::refusedAccessChangesNothing()
{
    m_db->addContact(1, QStringLiteral("کاوه مرادی"), {"", "", "", "09121112233"});
    if (!m_server->needsPassword())
        QSKIP("Xandikos asks for no password");
    UserText::setPersian(true);
    try {
        // An empty password is refused before anything is sent, with a message in Persian.
        PhoneSync::run(m_db->path(), QString());
        QFAIL("a sync without a password went through");
    } catch (const SyncError& error) {
        QCOMPARE(error.kind(), SyncError::Kind::NoPassword);
        QVERIFY(QString::fromStdString(error.what()).contains(QStringLiteral("گذرواژه")));
    }
    try {
        // A wrong password comes back from the server as Unauthorized.
        PhoneSync::run(m_db->path(), QStringLiteral("wrong"));
        QFAIL("a wrong password was taken");
    } catch (const CardDavError& error) {
        QCOMPARE(error.kind(), CardDavError::Kind::Unauthorized);
        QVERIFY(QString::fromStdString(error.what()).contains(QStringLiteral("گذرواژه")));
    }
    // Neither refused run wrote a card or recorded a synced card.
    QCOMPARE(m_phone->cards().size(), 0);
    QCOMPARE(m_db->rows(QStringLiteral("SELECT count(*) FROM SyncCard")), QStringList{"0"});
}

void PhoneSyncTest::oneDeskSyncsAtATime()
{
    for (int i = 0; i < 5; ++i)
        m_db->addContact(1, QStringLiteral("مخاطب %1").arg(i),
                         {"", "", "", QStringLiteral("091200000%1").arg(i)});
    // A second desk starts while the first is at work: it is told, and the first
    // goes on; the next sync of the second finds everything done.
    std::optional<SyncError::Kind> secondDesk;
    bool asked = false;
    const SyncSummary first = PhoneSync::run(m_db->path(), m_server->password(), [&](int, int) {
        if (!asked) {
            asked = true;
            // The second sync runs on another thread and is joined inside the first sync's
            // callback. It therefore starts while the first is still at work, and it is expected
            // to throw Busy.
            std::thread desk([&] {
                try {
                    PhoneSync::run(m_db->path(), m_server->password());
                } catch (const SyncError& error) {
                    secondDesk = error.kind();
                }
            });
            desk.join();
        }
        return true;
    });
    // If the second run had not thrown, the value would stay empty and this check fails.
    QVERIFY(secondDesk.has_value());
    QCOMPARE(*secondDesk, SyncError::Kind::Busy);
    // The first run completes all five additions despite the second attempt.
    QCOMPARE(first.book.added, 5);
    QVERIFY(sync().nothingChanged());
    QCOMPARE(m_phone->cards().size(), 5);
}

QTEST_GUILESS_MAIN(PhoneSyncTest)
#include "tst_phonesync.moc"
