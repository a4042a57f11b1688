#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

// Where, and as whom, the program reaches a CardDAV server.
struct CardDavAccount
{
    // As the user typed it: a host name ("dav.example.com", HTTPS assumed), a
    // server's base address, or an address book's own address.
    QUrl server;
    QString user;
    QString password;
    // SHA-256 of a certificate the user chose to trust although the system does
    // not, as CardDavError::fingerprint gives it; empty: the system's trust alone.
    QString trustedFingerprint;
    int timeoutMs = 30000;
};

// One address book found on the server.
struct AddressBook
{
    QUrl url;
    QString name;           // its display name, else the last part of its path
    bool syncToken = false; // the server offers RFC 6578 sync-collection on it
};

// A card on the server: its path as the server gives it, its ETag, and its text
// once fetched.
struct RemoteCard
{
    QString href;
    QString etag;
    QByteArray vcard;
};

// What changed in an address book since a sync token.
struct RemoteChanges
{
    QList<RemoteCard> changed; // new or changed cards, href and ETag, text not fetched
    QStringList removed;       // hrefs of cards deleted
    QString token;             // the token that stands for the state now
};

class QNetworkAccessManager;

// The program's CardDAV client (RFC 6352 over WebDAV), one request at a time,
// each waited for with the account's time limit. It is used on one thread, which
// need not run an event loop of its own. Every failure throws CardDavError.
class CardDavClient
{
public:
    explicit CardDavClient(const CardDavAccount& account);
    ~CardDavClient();
    CardDavClient(const CardDavClient&) = delete;
    CardDavClient& operator=(const CardDavClient&) = delete;

    // The user's address books, found as RFC 6764 says: /.well-known/carddav,
    // current-user-principal, addressbook-home-set; an address book's own address
    // gives that one.
    QList<AddressBook> addressBooks();
    // A new address book of that display name in the user's home set.
    AddressBook createAddressBook(const QString& name);

    // RFC 6578 sync-collection: every card for an empty token, otherwise what
    // changed since it, following truncated answers (507) to the end. A token the
    // server no longer knows throws CardDavError::Kind::TokenInvalid.
    RemoteChanges changesSince(const QUrl& book, const QString& token);
    // Every card's href and ETag (PROPFIND, depth 1): for servers without tokens.
    QList<RemoteCard> cards(const QUrl& book);
    // The cards of `hrefs` with their ETags and texts (addressbook-multiget, in
    // batches); a card the server no longer has is left out.
    QList<RemoteCard> fetch(const QUrl& book, const QStringList& hrefs);
    // Writes a card: over the one of ETag `etag` (If-Match), or as a new card where
    // none is (If-None-Match: *) when `etag` is empty. Returns the new ETag, empty
    // when the server gives none. Another ETag on the server, or a card already
    // there, throws CardDavError::Kind::Changed.
    QString put(const QString& href, const QByteArray& vcard, const QString& etag);
    // Deletes the card of ETag `etag` (If-Match); one gone already is no error.
    void remove(const QString& href, const QString& etag);

    // The address of an href on this server.
    QUrl urlOf(const QString& href) const;
    // Requests sent so far, for the summary and the benchmark.
    int requests() const;
    // Time spent waiting for the server's answers so far, for the benchmark.
    qint64 waitedMs() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
