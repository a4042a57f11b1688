/*
 * Exercises CardDavClient in two ways. Most checks run against a real Radicale or Xandikos that
 * DavServer starts once in initTestCase, and the whole case is skipped when it is missing. Each of
 * those checks makes its own address book through freshBook, so their cards never mix. The rest
 * queue answers on a CannedHttpServer, which hands them out in the order requests arrive, to reach
 * statuses, truncated syncs, a server without extended MKCOL and broken connections. Failures come
 * back as CardDavError, which errorOf turns into an optional whose kind, status, detail and text
 * are compared. Hrefs are compared by decoded path, since client and server may spell them
 * differently.
 */
#include "store/UserText.h"
#include "support/CannedHttpServer.h"
#include "support/DavServer.h"
#include "sync/CardDavClient.h"
#include "sync/CardDavError.h"

#include <QSslCertificate>
#include <QtTest>
#include <functional>
#include <optional>
#include <thread>

Q_DECLARE_METATYPE(CardDavError::Kind)

namespace {

// A minimal vCard 3.0 with CRLF line ends. The name fills both FN and N, and the fixed mobile
// number gives fetch checks a line to look for in the body.
QByteArray card(const QString& uid, const QString& name)
{
    return QStringLiteral(
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:%2;;;;\r\nTEL;TYPE=CELL:09121234567\r\n"
               "END:VCARD\r\n")
        .arg(uid, name)
        .toUtf8();
}

// The error `work` throws; none when it throws nothing.
std::optional<CardDavError> errorOf(const std::function<void()>& work)
{
    // Only CardDavError is caught; any other exception passes through errorOf to the caller.
    try {
        work();
    } catch (const CardDavError& error) {
        return error;
    }
    return std::nullopt;
}

QString pathOf(const QString& href)
{
    return QUrl(href).path(QUrl::FullyDecoded);
}

QStringList pathsOf(const QList<RemoteCard>& cards)
{
    QStringList paths;
    for (const RemoteCard& card : cards)
        paths << pathOf(card.href);
    // Sorted so the comparison does not depend on the order in which the server lists cards.
    paths.sort();
    return paths;
}

// The start of a WebDAV multistatus body with the DAV: namespace bound to d; canned bodies add
// responses and the closing tag.
const QByteArray multistatusHead = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";

QByteArray cardResponse(const QByteArray& href, const QByteArray& etag)
{
    // One response in the form a sync report uses for a changed card: its href and ETag under a
    // 200 propstat.
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
           "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

QByteArray statusResponse(const QByteArray& href, int status)
{
    // A response with a status and no properties. It stands for a card a sync reports removed
    // (404), or, on the book itself, for a listing cut short (507). The reason phrase X is filler.
    return "<d:response><d:href>" + href + "</d:href><d:status>HTTP/1.1 " + QByteArray::number(status) +
           " X</d:status></d:response>";
}

} // namespace

// The CardDAV client against a real Radicale or Xandikos (PHONEBOOK_TEST_DAV), and
// against canned answers for what neither does on demand.
class TestCardDavClient : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and restarted by aStoppedServerIsToldAndComesBack, so it is
    // running for every check that follows.
    DavServer m_server;

    CardDavAccount account() const
    {
        // An account with the running server's address and login; each check builds its own
        // clients from it.
        CardDavAccount account;
        account.server = m_server.baseUrl();
        account.user = m_server.user();
        account.password = m_server.password();
        return account;
    }

    // A new address book of its own for a test, so tests do not see each other's cards.
    QUrl freshBook(const QString& name)
    {
        CardDavClient client(account());
        // Only the book's URL is kept; the client that made it is gone when this returns.
        return client.createAddressBook(name).url;
    }

    // The book's path ends in a slash (aBookGoneIsNotFound chops it), so the file name is appended
    // directly. The result has no host, and the client resolves it against the server.
    QString hrefIn(const QUrl& book, const QString& file) const { return book.path() + file; }

private slots:
    void initTestCase()
    {
        // A non-empty missing() names what is not installed; every check here is then skipped.
        if (!m_server.missing().isEmpty())
            QSKIP(qPrintable(m_server.missing()));
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }

    void discoveryFindsTheDefaultAndCreatedBooks()
    {
        CardDavClient client(account());
        const QList<AddressBook> before = client.addressBooks();
        if (m_server.kind() == DavServer::Kind::Xandikos) {
            // Xandikos makes one address book at start; a new Radicale user has none.
            QCOMPARE(before.size(), 1);
            QCOMPARE(before.first().name, QStringLiteral("addressbook"));
            QVERIFY(before.first().syncToken);
        } else {
            QVERIFY(before.isEmpty());
        }
        // The name holds <, > and &, so creating the book and reading it back both go through XML
        // escaping; the round trip must give the name unchanged.
        const AddressBook made = client.createAddressBook(QStringLiteral("دفتر تلفن <اداره> & خانه"));
        QCOMPARE(made.name, QStringLiteral("دفتر تلفن <اداره> & خانه"));
        QVERIFY(made.syncToken);

        // A second client reads the books again from the server, so the new book must now be among
        // them, one more than before.
        CardDavClient again(account());
        const QList<AddressBook> after = again.addressBooks();
        QCOMPARE(after.size(), before.size() + 1);
        // Matched by path alone, leaving host and scheme out of the comparison.
        const auto found = std::find_if(after.begin(), after.end(), [&](const AddressBook& book) {
            return book.url.path() == made.url.path();
        });
        QVERIFY(found != after.end());
        QCOMPARE(found->name, made.name);
        QVERIFY(found->syncToken);

        // The address book's own address gives that one alone.
        CardDavAccount direct = account();
        // The account's server address is the book itself rather than the server's root.
        direct.server = made.url;
        CardDavClient byBook(direct);
        const QList<AddressBook> one = byBook.addressBooks();
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().url.path(), made.url.path());
        QCOMPARE(one.first().name, made.name);
    }

    void writesHonourTheirPreconditions()
    {
        const QUrl book = freshBook(QStringLiteral("writes"));
        CardDavClient client(account());
        const QString href = hrefIn(book, QStringLiteral("ali.vcf"));

        // An empty ETag asks for a new card. The ETag returned keeps its quotes as the server sent
        // it, and it guards the next write.
        const QString first = client.put(href, card(QStringLiteral("ali"), QStringLiteral("Ali")), QString());
        QVERIFY2(!first.isEmpty(), "both servers give an ETag for a PUT");
        QVERIFY(first.startsWith(QLatin1Char('"')));
        const QString second =
            client.put(href, card(QStringLiteral("ali"), QStringLiteral("Ali Rezaei")), first);
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);

        using Kind = CardDavError::Kind;
        // A write that names the superseded ETag must be refused with 412 and reported as Changed.
        auto stale =
            errorOf([&] { client.put(href, card(QStringLiteral("ali"), QStringLiteral("Old")), first); });
        QVERIFY(stale);
        QCOMPARE(stale->kind(), Kind::Changed);
        QCOMPARE(stale->status(), 412);
        // With no ETag the write can only create, and the card exists, so it too is Changed; its
        // status is not compared.
        auto exists =
            errorOf([&] { client.put(href, card(QStringLiteral("ali"), QStringLiteral("Twin")), {}); });
        QVERIFY(exists);
        QCOMPARE(exists->kind(), Kind::Changed);
        // A delete that names the old ETag is refused in the same way.
        auto staleDelete = errorOf([&] { client.remove(href, first); });
        QVERIFY(staleDelete);
        QCOMPARE(staleDelete->kind(), Kind::Changed);

        // Nothing of the refused writes reached the card.
        const QList<RemoteCard> kept = client.fetch(book, {href});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().etag, second);
        QVERIFY(kept.first().vcard.contains("FN:Ali Rezaei"));

        QVERIFY(!errorOf([&] { client.remove(href, second); }));
        // Deleting again after the card is gone counts as success, and the book is then empty.
        QVERIFY2(!errorOf([&] { client.remove(href, second); }), "a card gone already is no error");
        QVERIFY(client.cards(book).isEmpty());

        // A card the server cannot read is refused by name; the client goes on.
        auto refused =
            errorOf([&] { client.put(hrefIn(book, QStringLiteral("bad.vcf")), "not a card", {}); });
        QVERIFY(refused);
        QCOMPARE(refused->kind(), Kind::Refused);
        // Refused carries the server's own explanation in detail().
        QVERIFY(!refused->detail().isEmpty());
        // The next write on the same client still succeeds after the refusal.
        QVERIFY(!client
                     .put(hrefIn(book, QStringLiteral("good.vcf")),
                          card(QStringLiteral("g"), QStringLiteral("G")), {})
                     .isEmpty());
    }

    void cardsAndFetchGiveWhatWasWritten()
    {
        const QUrl book = freshBook(QStringLiteral("reads"));
        CardDavClient client(account());
        // An href the server spells otherwise (%40 for @) still finds its card.
        const QStringList hrefs{hrefIn(book, QStringLiteral("a.vcf")),
                                hrefIn(book, QStringLiteral("b%20c.vcf")),
                                hrefIn(book, QStringLiteral("uid@phone.vcf"))};
        QHash<QString, QString> etags;
        // Each card's ETag from put, keyed by decoded path so it matches however the listing
        // spells the href.
        for (qsizetype i = 0; i < hrefs.size(); ++i)
            etags.insert(pathOf(hrefs.at(i)),
                         client.put(hrefs.at(i),
                                    card(QStringLiteral("u%1").arg(i), QStringLiteral("Name %1").arg(i)),
                                    {}));

        const QList<RemoteCard> listed = client.cards(book);
        // The listing gives the three paths decoded, with the %20 of b%20c.vcf turned into a
        // space.
        QCOMPARE(pathsOf(listed), QStringList({book.path() + "a.vcf", book.path() + "b c.vcf",
                                               book.path() + "uid@phone.vcf"}));
        for (const RemoteCard& card : listed) {
            QCOMPARE(card.etag, etags.value(pathOf(card.href)));
            // A listing carries ETags only, with no card bodies.
            QVERIFY(card.vcard.isEmpty());
        }

        // 150 hrefs that are not there around the three: two batches, the missing left out.
        QStringList asked;
        // 150 absent hrefs, with the three real ones first and last, make 153 in all. Fetch must
        // send them in exactly two requests, and the absent ones give no card and no error.
        for (int i = 0; i < 150; ++i)
            asked << hrefIn(book, QStringLiteral("missing-%1.vcf").arg(i));
        asked.insert(0, hrefs.at(0));
        asked << hrefs.at(1) << hrefs.at(2);
        const int before = client.requests();
        const QList<RemoteCard> fetched = client.fetch(book, asked);
        QCOMPARE(client.requests() - before, 2);
        QCOMPARE(fetched.size(), 3);
        for (const RemoteCard& card : fetched) {
            // The href must come back exactly as asked, not in the server's spelling. Its index
            // names the uid written for it; for example, the second href holds UID:u1.
            const qsizetype index = hrefs.indexOf(card.href);
            QVERIFY2(index >= 0, qPrintable("the href as asked: " + card.href));
            QCOMPARE(card.etag, etags.value(pathOf(card.href)));
            QVERIFY(card.vcard.contains(QStringLiteral("UID:u%1").arg(index).toUtf8()));
            QVERIFY(card.vcard.contains("TEL;TYPE=CELL:09121234567"));
        }
    }

    void changesSinceFollowsEditsAndDeletions()
    {
        const QUrl book = freshBook(QStringLiteral("changes"));
        CardDavClient client(account());
        const QString kept = hrefIn(book, QStringLiteral("kept.vcf"));
        const QString edited = hrefIn(book, QStringLiteral("edited.vcf"));
        const QString deleted = hrefIn(book, QStringLiteral("deleted.vcf"));
        client.put(kept, card(QStringLiteral("k"), QStringLiteral("Kept")), {});
        const QString editedTag = client.put(edited, card(QStringLiteral("e"), QStringLiteral("Edited")), {});
        const QString deletedTag =
            client.put(deleted, card(QStringLiteral("d"), QStringLiteral("Deleted")), {});

        // An empty token asks for the whole book: all three cards as changed, nothing removed, and
        // a token for next time.
        const RemoteChanges all = client.changesSince(book, QString());
        QCOMPARE(pathsOf(all.changed), QStringList({pathOf(deleted), pathOf(edited), pathOf(kept)}));
        QVERIFY(all.removed.isEmpty());
        QVERIFY(!all.token.isEmpty());
        for (const RemoteCard& card : all.changed)
            QVERIFY(!card.etag.isEmpty());

        // Between the two syncs, one card is edited with its current ETag, one is deleted and one
        // is added; the kept card is left alone.
        const QString newTag =
            client.put(edited, card(QStringLiteral("e"), QStringLiteral("Edited again")), editedTag);
        client.remove(deleted, deletedTag);
        const QString added = hrefIn(book, QStringLiteral("added.vcf"));
        const QString addedTag = client.put(added, card(QStringLiteral("n"), QStringLiteral("New")), {});

        // Only what moved since the token is reported. Added and edited come as changed, each with
        // the ETag its last put returned; the deleted card comes as removed, along with a new
        // token.
        const RemoteChanges since = client.changesSince(book, all.token);
        QCOMPARE(pathsOf(since.changed), QStringList({pathOf(added), pathOf(edited)}));
        for (const RemoteCard& card : since.changed)
            QCOMPARE(card.etag, pathOf(card.href) == pathOf(added) ? addedTag : newTag);
        QCOMPARE(since.removed.size(), 1);
        QCOMPARE(pathOf(since.removed.first()), pathOf(deleted));
        QVERIFY(since.token != all.token);

        // Nothing has changed: one request, empty lists, but still a token to keep.
        const int before = client.requests();
        const RemoteChanges none = client.changesSince(book, since.token);
        QCOMPARE(client.requests() - before, 1);
        QVERIFY(none.changed.isEmpty());
        QVERIFY(none.removed.isEmpty());
        QVERIFY(!none.token.isEmpty());
    }

    // Radicale answers 403 with the valid-sync-token precondition; Xandikos fails
    // with 500 on a token it does not know.
    void anUnknownTokenIsTold()
    {
        const QUrl book = freshBook(QStringLiteral("tokens"));
        CardDavClient client(account());
        const bool radicale = m_server.kind() == DavServer::Kind::Radicale;
        // Each token has its own server's shape, but the fresh book never issued it.
        const QString unknown = radicale ? QStringLiteral("http://radicale.org/ns/sync/0123456789abcdef")
                                         : QStringLiteral("0123456789012345678901234567890123456789");
        auto error = errorOf([&] { client.changesSince(book, unknown); });
        QVERIFY(error);
        QCOMPARE(error->kind(), radicale ? CardDavError::Kind::TokenInvalid : CardDavError::Kind::Server);
    }

    void aBookGoneIsNotFound()
    {
        QUrl gone = freshBook(QStringLiteral("gone"));
        // A sibling of a real book that was never made; for example, a path ending /gone/ becomes
        // one ending /gone-never-made/.
        gone.setPath(gone.path().chopped(1) + QStringLiteral("-never-made/"));
        CardDavClient client(account());
        // Both ways of reading a book must give NotFound; the message is printed when the kind
        // differs.
        const QList<std::function<void()>> readings{[&] { client.changesSince(gone, {}); },
                                                    [&] { client.cards(gone); }};
        for (const auto& reading : readings) {
            auto error = errorOf(reading);
            QVERIFY(error);
            QVERIFY2(error->kind() == CardDavError::Kind::NotFound, error->what());
        }
    }

    void aWrongPasswordIsUnauthorized()
    {
        if (!m_server.needsPassword())
            QSKIP("Xandikos asks for no password");
        CardDavAccount wrong = account();
        wrong.password = QStringLiteral("wrong");
        CardDavClient client(wrong);
        auto error = errorOf([&] { client.addressBooks(); });
        QVERIFY(error);
        QCOMPARE(error->kind(), CardDavError::Kind::Unauthorized);
        QCOMPARE(error->status(), 401);
    }

    void anUntrustedCertificateIsShownThenTrusted()
    {
        if (m_server.kind() != DavServer::Kind::Radicale)
            QSKIP("the TLS server is a Radicale; it runs in the radicale variant");
        // A second Radicale of its own, serving TLS with the certificate read below, so the shared
        // server stays as it is.
        DavServer secure(DavServer::Kind::Radicale, true);
        if (!secure.missing().isEmpty())
            QSKIP(qPrintable(secure.missing()));
        QVERIFY2(secure.start(), qPrintable(secure.error()));
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(secure.certificatePath());
        QCOMPARE(certificates.size(), 1);
        // SHA-256 of the certificate as upper-case hex pairs joined by colons, the form the error
        // is expected to give.
        const QString expected =
            QString::fromLatin1(certificates.first().digest(QCryptographicHash::Sha256).toHex(':').toUpper());

        CardDavAccount account;
        account.server =
            QUrl(QStringLiteral("127.0.0.1:%1").arg(secure.port())); // typed without scheme: HTTPS
        account.user = secure.user();
        account.password = secure.password();
        // The certificate is not trusted yet, so the error is Tls. It carries the fingerprint both
        // on its own and inside the message, for the user to compare.
        auto error = errorOf([&] { CardDavClient(account).addressBooks(); });
        QVERIFY(error);
        QVERIFY2(error->kind() == CardDavError::Kind::Tls, error->what());
        QCOMPARE(error->fingerprint(), expected);
        QVERIFY(QString::fromStdString(error->what()).contains(expected));

        // Trusted as the set-up keeps it: case and separators do not matter.
        account.trustedFingerprint = expected.toLower().remove(QLatin1Char(':'));
        // With that fingerprint trusted, the same certificate is accepted: a book is made over
        // https and is the only one listed.
        CardDavClient trusted(account);
        const AddressBook book = trusted.createAddressBook(QStringLiteral("secure"));
        QCOMPARE(book.url.scheme(), QStringLiteral("https"));
        QCOMPARE(trusted.addressBooks().size(), 1);
    }

    // The sync's tests stop the server in the middle of a sync: the client tells it,
    // and the server comes back on the same port with the same cards.
    void aStoppedServerIsToldAndComesBack()
    {
        const QUrl book = freshBook(QStringLiteral("restart"));
        CardDavClient client(account());
        const QString etag =
            client.put(hrefIn(book, QStringLiteral("r.vcf")), card(QStringLiteral("r"), "R"), {});
        // Stopped after a card was written, so the card must survive the restart.
        m_server.stop();
        auto error = errorOf([&] { client.cards(book); });
        QVERIFY(error);
        // Refused on a new connection, or broken off on the one kept open.
        QVERIFY2(error->kind() == CardDavError::Kind::Address || error->kind() == CardDavError::Kind::Network,
                 error->what());
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        // The same client that failed is used again; an unchanged ETag shows the card came back as
        // it was.
        const QList<RemoteCard> back = client.cards(book);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().etag, etag);
    }

    // The sync runs the client on a thread of its own that runs no event loop.
    void worksOnAThreadWithoutAnEventLoop()
    {
        const QUrl book = freshBook(QStringLiteral("threaded"));
        int listed = -1;
        QString token;
        QString failure;
        // A plain std::thread, not a QThread. Its results are read only after join, so the shared
        // locals need no lock, and a CardDavError is passed out as text.
        std::thread worker([&] {
            try {
                CardDavClient client(account());
                client.put(hrefIn(book, QStringLiteral("t.vcf")),
                           card(QStringLiteral("t"), QStringLiteral("T")), {});
                listed = int(client.cards(book).size());
                token = client.changesSince(book, {}).token;
            } catch (const CardDavError& error) {
                failure = QString::fromStdString(error.what());
            }
        });
        worker.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(listed, 1);
        QVERIFY(!token.isEmpty());
    }

    // In the windows: Persian with Persian digits and letters, the address kept
    // left to right; on the command line: English.
    void messagesSpeakTheUsersLanguage_data()
    {
        QTest::addColumn<CardDavError::Kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("persianPart");
        using Kind = CardDavError::Kind;
        QTest::newRow("address") << Kind::Address << 0 << QStringLiteral("نشانی");
        QTest::newRow("password") << Kind::Unauthorized << 401
                                  << QStringLiteral("«همگام‌سازی با گوشی…»");
        // Status numbers appear in Persian digits, so 403 is written ۴۰۳; the refused row expects
        // the server's detail as it came.
        QTest::newRow("forbidden") << Kind::Forbidden << 403 << QStringLiteral("۴۰۳");
        QTest::newRow("book gone") << Kind::NotFound << 404 << QStringLiteral("دفترچهٔ نشانی");
        QTest::newRow("changed") << Kind::Changed << 412 << QStringLiteral("تغییر");
        QTest::newRow("server") << Kind::Server << 503 << QStringLiteral("۵۰۳");
        QTest::newRow("timeout") << Kind::Timeout << 0 << QStringLiteral("پاسخ نداد");
        QTest::newRow("certificate") << Kind::Tls << 0 << QStringLiteral("اثر انگشت");
        QTest::newRow("refused") << Kind::Refused << 400 << QStringLiteral("Bad line");
        QTest::newRow("token") << Kind::TokenInvalid << 403 << QStringLiteral("همگام‌سازی");
        QTest::newRow("network") << Kind::Network << 0 << QStringLiteral("قطع");
    }

    void messagesSpeakTheUsersLanguage()
    {
        QFETCH(CardDavError::Kind, kind);
        QFETCH(int, status);
        QFETCH(QString, persianPart);
        // An address and a fingerprint that are easy to find in either message.
        const QString url = QStringLiteral("https://dav.example.com/p/");
        const QString fingerprint = QStringLiteral("AB:CD:EF");
        // A template with a missing or extra placeholder makes QString::arg warn, and the warning
        // fails the row.
        QTest::failOnWarning(QRegularExpression("QString::arg"));
        // Switches the language that what() is composed in. It is set back to English for the
        // second message, which leaves the rest of the run in English.
        UserText::setPersian(true);
        const QString persian =
            QString::fromStdString(CardDavError(kind, status, url, "Bad line", fingerprint).what());
        UserText::setPersian(false);
        const QString english =
            QString::fromStdString(CardDavError(kind, status, url, "Bad line", fingerprint).what());
        QVERIFY2(persian.contains(persianPart), qPrintable(persian));
        // U+2066 and U+2069 isolate the URL as left to right inside the Persian sentence.
        QVERIFY2(persian.contains(QChar(0x2066) + url + QChar(0x2069)), qPrintable(persian));
        // Neither the Arabic yeh nor the Arabic kaf may appear; Persian writes these letters in
        // its own forms.
        QVERIFY2(!persian.contains(QChar(0x064A)) && !persian.contains(QChar(0x0643)), "Arabic yeh or kaf");
        // Western digits only in the algorithm's name.
        QVERIFY(!QString(persian).remove(QStringLiteral("SHA-256")).contains(QRegularExpression("[0-9]")));
        QVERIFY2(english.contains(url), qPrintable(english));
        QVERIFY(!english.contains(QRegularExpression("[\\x{0600}-\\x{06FF}]")));
        if (kind == CardDavError::Kind::Tls) {
            QVERIFY(persian.contains(QChar(0x2066) + fingerprint + QChar(0x2069)));
            QVERIFY(english.contains(fingerprint));
        }
    }

    void transportFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<CardDavError::Kind>("kind");
        QTest::newRow("nothing listening") << "closed port" << CardDavError::Kind::Address;
        QTest::newRow("accepts, never answers") << "mute" << CardDavError::Kind::Timeout;
        QTest::newRow("hangs up without an answer") << "hang up" << CardDavError::Kind::Network;
        QTest::newRow("host not found") << "no host" << CardDavError::Kind::Address;
    }

    void transportFailures()
    {
        QFETCH(QString, how);
        QFETCH(CardDavError::Kind, kind);
        CannedHttpServer canned;
        CardDavAccount account;
        account.server = canned.url();
        // Half a second, so the mute row ends quickly; the ten-second bound below catches a row
        // that waits far longer.
        account.timeoutMs = 500;
        if (how == "closed port") {
            QTcpServer closed;
            // The listening socket lives only in this block, so when the client connects, its
            // just-freed port has nothing behind it.
            closed.listen(QHostAddress::LocalHost, 0);
            account.server = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
        } else if (how == "no host") {
            // Names under .invalid never resolve.
            account.server = QUrl(QStringLiteral("http://no-such-host.invalid/"));
        } else if (how == "mute") {
            canned.stayMute();
        } else {
            canned.hangUp();
            canned.hangUp(); // Qt may try once more on a new connection
        }
        QElapsedTimer took;
        took.start();
        auto error = errorOf([&] { CardDavClient(account).addressBooks(); });
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        // No HTTP answer came, so there is no status.
        QCOMPARE(error->status(), 0);
        QVERIFY(took.elapsed() < 10000);
        QVERIFY(!QString::fromStdString(error->what()).isEmpty());
    }

    void answersMapToKinds_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<CardDavError::Kind>("kind");
        using Kind = CardDavError::Kind;
        QTest::newRow("401 on discovery") << "discover" << 401 << QByteArray() << Kind::Unauthorized;
        QTest::newRow("403 on discovery") << "discover" << 403 << QByteArray() << Kind::Forbidden;
        QTest::newRow("500 on discovery") << "discover" << 500 << QByteArray() << Kind::Server;
        QTest::newRow("503 on discovery") << "discover" << 503 << QByteArray() << Kind::Server;
        QTest::newRow("a web page, no DAV")
            << "discover" << 200 << QByteArray("<html>hello</html>") << Kind::Address;
        // A 405 on a PROPFIND means there is no DAV there, so it is reported as Address, like the
        // plain web page.
        QTest::newRow("405 on a PROPFIND") << "cards" << 405 << QByteArray() << Kind::Address;
        QTest::newRow("404 on the book") << "cards" << 404 << QByteArray() << Kind::NotFound;
        QTest::newRow("412 on a PUT") << "put" << 412 << QByteArray() << Kind::Changed;
        QTest::newRow("400 on a PUT") << "put" << 400 << QByteArray("Bad vCard line 3") << Kind::Refused;
        QTest::newRow("415 on a PUT") << "put" << 415 << QByteArray() << Kind::Refused;
        QTest::newRow("a card refused in a multistatus")
            << "put" << 207
            << QByteArray(multistatusHead +
                          "<d:response><d:href>/b/x.vcf</d:href><d:status>HTTP/1.1 412 X</d:status>"
                          "<d:responsedescription>Bad vCard line 3</d:responsedescription>"
                          "</d:response></d:multistatus>")
            << Kind::Refused;
        // The valid-sync-token precondition makes a 409 into TokenInvalid; a 403 without it stays
        // Forbidden.
        QTest::newRow("409 naming the sync token")
            << "sync" << 409
            << QByteArray("<?xml version=\"1.0\"?><D:error xmlns:D=\"DAV:\"><D:valid-sync-token/></D:error>")
            << Kind::TokenInvalid;
        QTest::newRow("403 without a precondition on a sync")
            << "sync" << 403 << QByteArray() << Kind::Forbidden;
        QTest::newRow("412 on a DELETE") << "delete" << 412 << QByteArray() << Kind::Changed;
    }

    void answersMapToKinds()
    {
        QFETCH(QString, request);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(CardDavError::Kind, kind);
        CannedHttpServer canned;
        // Discovery tries the well-known address, then the typed one: both answer so.
        canned.answer(status, body);
        canned.answer(status, body);
        CardDavAccount account;
        account.server = canned.url();
        CardDavClient client(account);
        // The book sits at /b/ on the canned server, and the put and delete hrefs lie inside it.
        const QUrl book = canned.url(QStringLiteral("/b/"));
        // One request of the row's kind. The put and the delete carry the ETag "1", so a 412 means
        // the card changed since then.
        auto error = errorOf([&] {
            if (request == "discover")
                client.addressBooks();
            else if (request == "cards")
                client.cards(book);
            else if (request == "put")
                client.put(QStringLiteral("/b/x.vcf"), "BEGIN:VCARD", QStringLiteral("\"1\""));
            else if (request == "sync")
                client.changesSince(book, QStringLiteral("old"));
            else
                client.remove(QStringLiteral("/b/x.vcf"), QStringLiteral("\"1\""));
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        // An Address error is not held to the answer's status; the web page row, for one, answers
        // 200.
        if (kind != CardDavError::Kind::Address)
            QCOMPARE(error->status(), status);
        if (body.contains("Bad vCard"))
            QVERIFY2(error->detail().contains("Bad vCard line 3"), qPrintable(error->detail()));
        // The first request already carries Basic credentials, without waiting for a 401
        // challenge.
        QVERIFY(canned.requests().first().headers.value("authorization").startsWith("Basic "));
    }

    void truncatedChangesAreFollowedToTheEnd()
    {
        CannedHttpServer canned;
        // First answer: token t1, cards a and b, and a 507 on the book saying the listing stopped
        // short.
        canned.answer(207, multistatusHead + "<d:sync-token>t1</d:sync-token>" +
                               cardResponse("/b/a.vcf", "\"a1\"") + cardResponse("/b/b.vcf", "\"b1\"") +
                               statusResponse("/b/", 507) + "</d:multistatus>");
        // Second answer, asked with t1: a is now 404, c%40d is new, gone is 404, and the token is
        // t2. Merged, a moves from changed to removed, leaving b and c changed, a and gone
        // removed, and t2 as the token.
        canned.answer(207, multistatusHead + statusResponse("/b/a.vcf", 404) +
                               cardResponse("/b/c%40d.vcf", "\"c1\"") + statusResponse("/b/gone.vcf", 404) +
                               "<d:sync-token>t2</d:sync-token></d:multistatus>");
        CardDavAccount account;
        account.server = canned.url();
        CardDavClient client(account);
        const RemoteChanges changes = client.changesSince(canned.url(QStringLiteral("/b/")), QString());
        QCOMPARE(client.requests(), 2);
        QCOMPARE(changes.token, QStringLiteral("t2"));
        QCOMPARE(changes.changed.size(), 2);
        QCOMPARE(changes.changed.at(0).href, QStringLiteral("/b/b.vcf"));
        QCOMPARE(changes.changed.at(0).etag, QStringLiteral("\"b1\""));
        QCOMPARE(changes.changed.at(1).href, QStringLiteral("/b/c%40d.vcf"));
        QCOMPARE(changes.removed, QStringList({"/b/a.vcf", "/b/gone.vcf"}));
        QCOMPARE(canned.requests().at(0).method, QByteArray("REPORT"));
        // The first report sends an empty token element, the second the t1 from the first answer.
        QVERIFY(canned.requests().at(0).body.contains("<d:sync-token></d:sync-token>"));
        QVERIFY(canned.requests().at(1).body.contains("<d:sync-token>t1</d:sync-token>"));
    }

    void aServerWithoutExtendedMkcolGetsPlainMkcolAndProppatch()
    {
        CannedHttpServer canned;
        // Discovery gives the principal and the address-book home /dav/home/, where the new book
        // is made.
        canned.answer(
            207, multistatusHead +
                     "<d:response><d:href>/dav/</d:href><d:propstat><d:prop><d:current-user-principal>"
                     "<d:href>/dav/me/</d:href></d:current-user-principal>"
                     "<c:addressbook-home-set xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:href>/dav/home/"
                     "</d:href></c:addressbook-home-set></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                     "</d:propstat></d:response></d:multistatus>");
        // The extended MKCOL is refused as an unsupported media type.
        canned.answer(415);
        // The plain MKCOL at the same path is created.
        canned.answer(201);
        // The PROPPATCH that sets resource type and name is answered with 200 in a multistatus.
        canned.answer(207, multistatusHead + statusResponse("/dav/home/new/", 200) + "</d:multistatus>");
        // Reading the new collection back gives an address book named Office.
        canned.answer(207,
                      multistatusHead +
                          "<d:response><d:href>/dav/home/new/</d:href><d:propstat><d:prop><d:resourcetype>"
                          "<d:collection/><c:addressbook xmlns:c=\"urn:ietf:params:xml:ns:carddav\"/>"
                          "</d:resourcetype><d:displayname>Office</d:displayname></d:prop>"
                          "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>");
        CardDavAccount account;
        account.server = canned.url(QStringLiteral("/dav/"));
        CardDavClient client(account);
        const AddressBook book = client.createAddressBook(QStringLiteral("Office"));
        QCOMPARE(book.name, QStringLiteral("Office"));
        QStringList methods;
        for (const CannedHttpServer::Request& request : canned.requests())
            methods << QString::fromLatin1(request.method);
        QCOMPARE(methods, QStringList({"PROPFIND", "MKCOL", "MKCOL", "PROPPATCH", "PROPFIND"}));
        const QList<CannedHttpServer::Request>& sent = canned.requests();
        QVERIFY(sent.at(1).path.startsWith("/dav/home/"));
        // The retry goes to the same path with no body, and the PROPPATCH then makes it an address
        // book with the name.
        QCOMPARE(sent.at(2).path, sent.at(1).path);
        QVERIFY(sent.at(2).body.isEmpty());
        QVERIFY(sent.at(3).body.contains("<c:addressbook/>"));
        QVERIFY(sent.at(3).body.contains("Office"));
    }

    void hrefsResolveAgainstTheServer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("url");
        // A typed host without a scheme gets https, and the href's percent escape is kept as sent.
        QTest::newRow("a host name: HTTPS") << "dav.example.com"
                                            << "/a%40b.vcf"
                                            << "https://dav.example.com/a%40b.vcf";
        QTest::newRow("an address and port") << "127.0.0.1:5232"
                                             << "/p/x.vcf"
                                             << "https://127.0.0.1:5232/p/x.vcf";
        QTest::newRow("a host and port") << "localhost:5232"
                                         << "/p/x.vcf"
                                         << "https://localhost:5232/p/x.vcf";
        QTest::newRow("http kept") << "http://127.0.0.1:5232/dav/"
                                   << "/p/x.vcf"
                                   << "http://127.0.0.1:5232/p/x.vcf";
        // An absolute href on another host is taken as it is, not moved to the typed server.
        QTest::newRow("an href on another host") << "https://contacts.example.com"
                                                 << "https://p1.example.com/b/x.vcf"
                                                 << "https://p1.example.com/b/x.vcf";
    }

    void hrefsResolveAgainstTheServer()
    {
        QFETCH(QString, typed);
        QFETCH(QString, href);
        QFETCH(QString, url);
        CardDavAccount account;
        account.server = QUrl(typed);
        QCOMPARE(CardDavClient(account).urlOf(href).toString(QUrl::FullyEncoded), url);
    }
};

QTEST_GUILESS_MAIN(TestCardDavClient)
#include "tst_carddavclient.moc"
