/*
 * Speaks CardDAV to one account's server by building XML request bodies as byte strings, sending
 * each request synchronously through a private QNetworkAccessManager and reading 207 answers with
 * DavMultistatus. Every call goes through Private::send, which follows redirects by hand and
 * counts requests and waiting time; unexpected statuses become a CardDavError through
 * Private::fail. Discovery fills homeSet and origin, each per-book call resets origin to its book,
 * and urlOf resolves hrefs against origin, so put and remove resolve against whatever was worked
 * on last. createAddressBook runs discovery itself when no home set is known yet.
 */
#include "sync/CardDavClient.h"

#include "sync/CardDavError.h"
#include "sync/DavMultistatus.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QUuid>
#include <optional>

namespace {

using Kind = CardDavError::Kind;

// Content types: xmlType goes with every PROPFIND, REPORT, MKCOL and PROPPATCH body, vcardType
// with the card sent by put.
const QByteArray xmlType = QByteArrayLiteral("application/xml; charset=utf-8");
const QByteArray vcardType = QByteArrayLiteral("text/vcard; charset=utf-8");
// Names in "{namespace}local" form, matched against a response's resourceTypes and reports lists.
const QString addressBookType = QStringLiteral("{urn:ietf:params:xml:ns:carddav}addressbook");
const QString collectionType = QStringLiteral("{DAV:}collection");
const QString syncReport = QStringLiteral("{DAV:}sync-collection");
// Hrefs per addressbook-multiget: 250 hrefs go out as three REPORTs of 100, 100 and 50.
constexpr int multigetBatch = 100;
// Hops send follows after the first request, so one send costs at most six requests.
constexpr int redirectLimit = 5;
// Characters of a server's body kept in an error's detail before it is cut.
constexpr int detailLength = 300;

// One PROPFIND asks for every property that probe, discover and bookOf read, so a single request
// per address tells whether it is a book, a principal or a home set.
const QByteArray discoveryRequest =
    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                      "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:prop>"
                      "<d:resourcetype/><d:displayname/><d:supported-report-set/><d:sync-token/>"
                      "<d:current-user-principal/><c:addressbook-home-set/></d:prop></d:propfind>");

// Only ETag and resource type: the listing needs no card text, and the resource type lets cards
// skip sub-collections.
const QByteArray cardsRequest = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>");

// The token is HTML-escaped so an & or < in it keeps the XML well formed; only getetag is asked,
// so changed cards arrive without text and must be fetched.
QByteArray syncRequest(const QString& token)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>") +
           token.toHtmlEscaped().toUtf8() +
           QByteArrayLiteral("</d:sync-token><d:sync-level>1</d:sync-level>"
                             "<d:prop><d:getetag/></d:prop></d:sync-collection>");
}

// One escaped href element per card; the caller keeps the list to one batch.
QByteArray multigetRequest(const QStringList& hrefs)
{
    QByteArray body = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<c:addressbook-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
        "<d:prop><d:getetag/><c:address-data/></d:prop>");
    for (const QString& href : hrefs)
        body += "<d:href>" + href.toHtmlEscaped().toUtf8() + "</d:href>";
    return body + "</c:addressbook-multiget>";
}

// Shared by MKCOL and PROPPATCH, so both give the collection the addressbook resource type and the
// display name.
QByteArray addressBookProperties(const QString& name)
{
    return QByteArrayLiteral("<d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
                             "<d:displayname>") +
           name.toHtmlEscaped().toUtf8() + QByteArrayLiteral("</d:displayname></d:prop>");
}

QByteArray mkcolRequest(const QString& name)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set>") +
           addressBookProperties(name) + QByteArrayLiteral("</d:set></d:mkcol>");
}

QByteArray proppatchRequest(const QString& name)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<d:propertyupdate xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set>") +
           addressBookProperties(name) + QByteArrayLiteral("</d:set></d:propertyupdate>");
}

// What the user typed: a bare host name ("dav.example.com", "localhost:5232")
// reads as a scheme to QUrl; HTTPS is meant.
QUrl serverAddress(const QUrl& typed)
{
    // "127.0.0.1:5232" is no valid QUrl at all, but its path keeps what was typed.
    const QString text = typed.isValid() ? typed.toString() : typed.path();
    const QString scheme = typed.scheme().toLower();
    QUrl url = scheme == QLatin1String("http") || scheme == QLatin1String("https")
                   ? typed
                   : QUrl(QStringLiteral("https://") + text, QUrl::TolerantMode);
    // A bare host gets path "/", which decodedPath returns as "/", the value discover reads as no
    // path typed.
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url;
}

// Trailing slashes are cut except a lone root, so "/dav/book/" and "/dav/book" compare equal and
// "/" stays "/"; every href comparison goes through here.
QString decodedPath(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The decoded path an href names. Xandikos percent-encodes a whole address in
// some hrefs ("http%3A//127.0.0.1%3A5233/user/..."), which would read as a path.
QString hrefPath(const QUrl& base, const QString& href)
{
    QUrl url(href);
    // A relative href containing an encoded "://" is decoded whole and parsed again, so it becomes
    // an absolute address whose own host and path resolved() takes.
    if (url.isRelative() && href.contains(QLatin1String("%3A//"), Qt::CaseInsensitive))
        url = QUrl(QUrl::fromPercentEncoding(href.toUtf8()));
    return decodedPath(base.resolved(url));
}

QString fingerprintOf(const QSslCertificate& certificate)
{
    // Uppercase hex bytes joined by colons, the form shown to the user in the
    // untrusted-certificate message.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

// Only letters and digits, uppercased, so a fingerprint typed with spaces, lowercase or no colons
// still matches: "ab cd" and "AB:CD" both give "ABCD".
QString hexOnly(const QString& fingerprint)
{
    QString hex;
    for (const QChar c : fingerprint)
        if (c.isLetterOrNumber())
            hex += c.toUpper();
    return hex;
}

bool isRedirect(int status)
{
    // Only these statuses are followed; a 300 or 304 reaches fail and is reported as Address.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whitespace collapsed and cut to 300 characters plus an ellipsis; an empty body falls back to the
// reason phrase.
QString detailOf(const QByteArray& body, const QString& fallback)
{
    QString text = QString::fromUtf8(body).simplified();
    if (text.isEmpty())
        return fallback;
    if (text.size() > detailLength)
        text = text.left(detailLength) + QStringLiteral("…");
    return text;
}

// One HTTP answer; status 0 never leaves sendOnce, which throws in that case.
struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray etag;
    QString reason;
    QUrl url; // where it came from, after redirects
};

} // namespace

// State shared by every request of one client; it lives as long as the client.
struct CardDavClient::Private
{
    CardDavAccount account;
    QUrl server;
    // Where hrefs resolve: the address book last worked on, since a server may
    // hand its books out on another host (iCloud does).
    QUrl origin;
    // Empty until discover finds a home set; createAddressBook tests this to decide whether to
    // discover first.
    QUrl homeSet;
    std::unique_ptr<QNetworkAccessManager> network = std::make_unique<QNetworkAccessManager>();
    // Counters that sendOnce adds to on every request, redirect hops included.
    int requests = 0;
    qint64 waitedMs = 0;

    // The address that finally answered, after redirects, and the response chosen from its
    // multistatus.
    struct Probe
    {
        QUrl url;
        DavMultistatus::Response response;
    };

    Answer sendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body,
                    const QList<std::pair<QByteArray, QByteArray>>& headers);
    // Follows redirects itself, keeping the method and the body (Qt would turn a
    // PROPFIND into a GET).
    Answer send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                const QList<std::pair<QByteArray, QByteArray>>& headers = {});
    [[noreturn]] void fail(const Answer& answer) const;
    DavMultistatus multistatus(const QByteArray& method, const QUrl& url, const QByteArray& body,
                               const QByteArray& depth);
    std::optional<Probe> probe(const QUrl& url);
    std::optional<AddressBook> discover(bool stopAtBook);
    AddressBook bookOf(const QUrl& url, const DavMultistatus::Response& response) const;
};

// Redirects are kept manual so that send can follow them with the same method and body; the
// account's timeout limits each transfer.
Answer CardDavClient::Private::sendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                        const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(account.timeoutMs);
    // Sent with every request: no round trip for a 401 first.
    request.setRawHeader("Authorization",
                         "Basic " + (account.user + QLatin1Char(':') + account.password).toUtf8().toBase64());
    // Caller headers are set after Authorization, so one of that name passed in would replace it.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    ++requests;
    QElapsedTimer waited;
    waited.start();
    // The reply is owned here and deleted when sendOnce returns or throws.
    std::unique_ptr<QNetworkReply> reply(network->sendCustomRequest(request, method, body));
    QString fingerprint;
    // Records the leaf certificate's fingerprint, taking the first error's certificate when the
    // peer gives none, and ignores the errors only when it equals the trusted one; otherwise the
    // handshake fails and the fingerprint goes into the Tls error so the user can decide to trust
    // it.
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
                     [&](const QList<QSslError>& errors) {
                         QSslCertificate leaf = reply->sslConfiguration().peerCertificate();
                         if (leaf.isNull() && !errors.isEmpty())
                             leaf = errors.first().certificate();
                         fingerprint = fingerprintOf(leaf);
                         if (!account.trustedFingerprint.isEmpty() &&
                             hexOnly(fingerprint) == hexOnly(account.trustedFingerprint))
                             reply->ignoreSslErrors();
                     });
    // A nested event loop waits for the reply, so the calling thread needs no loop of its own;
    // user input events stay queued meanwhile.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    waitedMs += waited.elapsed();

    Answer answer;
    answer.url = url;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer arrived; only a real answer has a body to read.
    if (answer.status != 0)
        answer.body = reply->readAll();
    answer.etag = reply->rawHeader("ETag");
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // Location is resolved against the asked address, so a relative target works; answer.url then
    // names the target, which send follows.
    if (isRedirect(answer.status))
        answer.url = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    if (answer.status != 0)
        return answer;

    const QString where = url.toDisplayString();
    const QString said = reply->errorString();
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError: // the transfer timeout aborts the reply
    case QNetworkReply::TimeoutError:
        throw CardDavError(Kind::Timeout, 0, where, said);
    case QNetworkReply::SslHandshakeFailedError:
        throw CardDavError(Kind::Tls, 0, where, said, fingerprint);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        throw CardDavError(Kind::Address, 0, where, said);
    default:
        // Any other error after an SSL error was seen is reported as Tls with the fingerprint, so
        // the user still gets the chance to trust the certificate.
        if (!fingerprint.isEmpty())
            throw CardDavError(Kind::Tls, 0, where, said, fingerprint);
        throw CardDavError(Kind::Network, 0, where, said);
    }
}

Answer CardDavClient::Private::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                    const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    Answer answer = sendOnce(method, url, body, headers);
    QUrl asked = url;
    // Stops on a non-redirect, on a missing target or one equal to the address just asked, or
    // after five hops; a redirect answer returned this way ends in fail as Address.
    for (int hop = 0; isRedirect(answer.status) && hop < redirectLimit; ++hop) {
        if (!answer.url.isValid() || answer.url == asked)
            break;
        // Never hand the password to an unencrypted address the server points to.
        if (asked.scheme() == QLatin1String("https") && answer.url.scheme() != QLatin1String("https"))
            throw CardDavError(Kind::Tls, answer.status, answer.url.toDisplayString(),
                               QStringLiteral("redirected from HTTPS to %1").arg(answer.url.scheme()));
        // asked moves with each hop, so the HTTPS check compares every target with the hop before
        // it.
        asked = answer.url;
        answer = sendOnce(method, asked, body, headers);
    }
    return answer;
}

// Always throws, choosing by status in this order: 404 gives NotFound, 409 Refused, 503 Server,
// 405 or 302 Address.
void CardDavClient::Private::fail(const Answer& answer) const
{
    const QString where = answer.url.toDisplayString();
    const QString detail = detailOf(answer.body, answer.reason);
    const int status = answer.status;
    if (status == 401)
        throw CardDavError(Kind::Unauthorized, status, where, detail);
    if (status == 403)
        throw CardDavError(Kind::Forbidden, status, where, detail);
    if (status == 404 || status == 410)
        throw CardDavError(Kind::NotFound, status, where, detail);
    if (status == 412)
        throw CardDavError(Kind::Changed, status, where, detail);
    if (status >= 500)
        throw CardDavError(Kind::Server, status, where, detail);
    if (status >= 400 && status != 405)
        throw CardDavError(Kind::Refused, status, where, detail);
    // A redirect not followed to its end, 405 for a WebDAV method, or a plain
    // answer where a multistatus was due: no CardDAV server there.
    throw CardDavError(Kind::Address, status, where, detail);
}

// Depth is left out when empty, as for PROPPATCH; any status but 207 fails, and a 207 whose body
// is no multistatus is reported as Address.
DavMultistatus CardDavClient::Private::multistatus(const QByteArray& method, const QUrl& url,
                                                   const QByteArray& body, const QByteArray& depth)
{
    QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", xmlType}};
    if (!depth.isEmpty())
        headers.emplaceBack("Depth", depth);
    const Answer answer = send(method, url, body, headers);
    if (answer.status != 207)
        fail(answer);
    DavMultistatus read = DavMultistatus::read(answer.body);
    if (!read.valid())
        throw CardDavError(Kind::Address, answer.status, answer.url.toDisplayString(),
                           QStringLiteral("no WebDAV multistatus in the answer"));
    return read;
}

// A PROPFIND of the discovery properties; none where nothing DAV answers at that
// address, so that discovery tries the next one.
std::optional<CardDavClient::Private::Probe> CardDavClient::Private::probe(const QUrl& url)
{
    // 401, 403 and 5xx end discovery at once, since another address would fail the same way; any
    // other failure returns nothing so the next address is tried.
    const Answer answer = send("PROPFIND", url, discoveryRequest,
                               {{"Content-Type", xmlType}, {"Depth", QByteArrayLiteral("0")}});
    if (answer.status == 401 || answer.status == 403 || answer.status >= 500)
        fail(answer);
    const DavMultistatus read = DavMultistatus::read(answer.body);
    if (answer.status != 207 || !read.valid() || read.responses().isEmpty())
        return std::nullopt;
    // The response for the answering address itself is preferred; a server that names it otherwise
    // still yields its first response.
    for (const DavMultistatus::Response& response : read.responses())
        if (hrefPath(answer.url, response.href) == decodedPath(answer.url))
            return Probe{answer.url, response};
    return Probe{answer.url, read.responses().first()};
}

// Without a display name the last path part is used: "/dav/user/contacts/" gives "contacts". Sync
// is counted as offered when the book reports a sync token or lists the sync-collection report.
AddressBook CardDavClient::Private::bookOf(const QUrl& url, const DavMultistatus::Response& response) const
{
    AddressBook book;
    book.url = url;
    book.name = response.displayName;
    if (book.name.isEmpty()) {
        const QString path = decodedPath(url);
        book.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    book.syncToken = response.syncToken || response.reports.contains(syncReport);
    return book;
}

// RFC 6764: the typed address when it has a path of its own, /.well-known/carddav,
// the typed address as the context path; then the principal and its home set.
std::optional<AddressBook> CardDavClient::Private::discover(bool stopAtBook)
{
    // A probe leads on only when it names a principal or a home set; an empty DAV answer still
    // sends discovery to the next address.
    const auto leadsOn = [](const std::optional<Probe>& probe) {
        return probe && !(probe->response.principal.isEmpty() && probe->response.homeSet.isEmpty());
    };
    const bool typedPath = decodedPath(server) != QLatin1String("/");
    std::optional<Probe> context;
    if (typedPath) {
        context = probe(server);
        // With stopAtBook, a typed address that is a book is taken as it is and homeSet stays
        // unset.
        if (context && stopAtBook && context->response.resourceTypes.contains(addressBookType)) {
            origin = context->url;
            return bookOf(context->url, context->response);
        }
    }
    // Order of tries: the typed path, then /.well-known/carddav on the same server.
    if (!leadsOn(context))
        context = probe(server.resolved(QUrl(QStringLiteral("/.well-known/carddav"))));
    // The bare server is probed last, and only when no path was typed, since a typed path was
    // already probed.
    if (!leadsOn(context) && !typedPath)
        context = probe(server);
    // A principal without a home set costs one more probe, at the principal's address.
    if (context && context->response.homeSet.isEmpty() && !context->response.principal.isEmpty())
        context = probe(context->url.resolved(QUrl(context->response.principal)));
    if (!context || context->response.homeSet.isEmpty())
        throw CardDavError(Kind::Address, 0, server.toDisplayString(),
                           QStringLiteral("no CardDAV address book home found"));
    // The home set is resolved against the address that answered, which may differ from the typed
    // one after redirects.
    homeSet = context->url.resolved(QUrl(context->response.homeSet));
    origin = homeSet;
    return std::nullopt;
}

CardDavClient::CardDavClient(const CardDavAccount& account) : d(std::make_unique<Private>())
{
    d->account = account;
    d->server = serverAddress(account.server);
    d->origin = d->server;
}

CardDavClient::~CardDavClient() = default;

// A typed book address returns that book alone; otherwise the home set is listed at Depth 1 and
// only entries typed addressbook are kept, which leaves out the home set itself.
QList<AddressBook> CardDavClient::addressBooks()
{
    if (const std::optional<AddressBook> typed = d->discover(true))
        return {*typed};
    const DavMultistatus listing =
        d->multistatus("PROPFIND", d->homeSet, discoveryRequest, QByteArrayLiteral("1"));
    QList<AddressBook> books;
    for (const DavMultistatus::Response& response : listing.responses())
        if (response.resourceTypes.contains(addressBookType))
            books << d->bookOf(d->homeSet.resolved(QUrl(response.href)), response);
    return books;
}

// The new book gets a random UUID path under the home set with a trailing slash: home set
// "/dav/user" gives "/dav/user/<uuid>/".
AddressBook CardDavClient::createAddressBook(const QString& name)
{
    if (d->homeSet.isEmpty())
        d->discover(false);
    QUrl url = d->homeSet;
    url.setPath(url.path() + (url.path().endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/'));
    const Answer made = d->send("MKCOL", url, mkcolRequest(name), {{"Content-Type", xmlType}});
    const int status = made.status;
    // These statuses are taken as the server not understanding MKCOL with a body: a plain MKCOL,
    // which must answer exactly 201, then a PROPPATCH whose per-property failures each fail.
    if (status == 400 || status == 415 || status == 422 || status == 501) {
        // No extended MKCOL (RFC 5689): a plain collection, then its properties.
        const Answer plain = d->send("MKCOL", url, QByteArray());
        if (plain.status != 201)
            d->fail(plain);
        const DavMultistatus patched = d->multistatus("PROPPATCH", url, proppatchRequest(name), QByteArray());
        for (const DavMultistatus::Response& response : patched.responses())
            if (response.status >= 400)
                d->fail(Answer{response.status, response.description.toUtf8(), {}, {}, url});
    } else if (status < 200 || status > 299) {
        d->fail(made);
    }
    // The probe reads the name and sync support as the server stored them; no answer there is
    // reported as NotFound.
    const std::optional<Private::Probe> created = d->probe(url);
    if (!created)
        throw CardDavError(Kind::NotFound, 404, url.toDisplayString());
    return d->bookOf(created->url, created->response);
}

// entries and removals are parallel lists, positions maps a decoded path to its index; a path
// keeps its first place and takes its latest state. If page one changes a.vcf and page two answers
// 404 for it, one entry results, listed as removed.
RemoteChanges CardDavClient::changesSince(const QUrl& book, const QString& token)
{
    d->origin = book;
    // Later pages may name a card again: the last word on each href counts.
    QList<RemoteCard> entries;
    QList<bool> removals;
    QHash<QString, qsizetype> positions;
    RemoteChanges changes;
    QString current = token;
    for (;;) {
        const Answer answer = d->send("REPORT", book, syncRequest(current), {{"Content-Type", xmlType}});
        if (answer.status != 207) {
            // A 4xx naming the valid-sync-token precondition becomes TokenInvalid, so the caller
            // can start again with an empty token; any other non-207 fails.
            if (answer.status >= 400 && answer.status < 500 &&
                DavMultistatus::namesPrecondition(answer.body, QStringLiteral("valid-sync-token")))
                throw CardDavError(Kind::TokenInvalid, answer.status, book.toDisplayString(),
                                   detailOf(answer.body, answer.reason));
            d->fail(answer);
        }
        const DavMultistatus read = DavMultistatus::read(answer.body);
        if (!read.valid())
            throw CardDavError(Kind::Address, answer.status, book.toDisplayString(),
                               QStringLiteral("no WebDAV multistatus in the answer"));
        bool truncated = false;
        for (const DavMultistatus::Response& response : read.responses()) {
            // A 507 response marks the page as truncated and names no card.
            if (response.status == 507) {
                truncated = true;
                continue;
            }
            const QString path = hrefPath(book, response.href);
            // The book's own entry is no card and is skipped.
            if (path == decodedPath(book))
                continue;
            // The default entries.size() means the path is new and is appended.
            const qsizetype at = positions.value(path, entries.size());
            if (at == entries.size()) {
                positions.insert(path, at);
                entries.append(RemoteCard{});
                removals.append(false);
            }
            entries[at] = RemoteCard{response.href, response.etag, {}};
            removals[at] = response.status == 404;
        }
        changes.token = read.syncToken();
        if (!truncated)
            break;
        // A truncated page without a new token would repeat the same request forever, so it throws
        // instead.
        if (changes.token.isEmpty() || changes.token == current)
            throw CardDavError(Kind::Server, 507, book.toDisplayString(),
                               QStringLiteral("a truncated answer without a new sync token"));
        current = changes.token;
    }
    // Split only after the last page, so each href lands in one list only.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (removals.at(i))
            changes.removed << entries.at(i).href;
        else
            changes.changed << entries.at(i);
    }
    return changes;
}

// A failing entry for the book itself fails the call; failing entries for cards and
// sub-collections are skipped.
QList<RemoteCard> CardDavClient::cards(const QUrl& book)
{
    d->origin = book;
    const DavMultistatus listing = d->multistatus("PROPFIND", book, cardsRequest, QByteArrayLiteral("1"));
    QList<RemoteCard> found;
    for (const DavMultistatus::Response& response : listing.responses()) {
        const bool itself = hrefPath(book, response.href) == decodedPath(book);
        // Xandikos tells a missing address book in a multistatus of its own.
        if (itself && response.status >= 400)
            d->fail(Answer{response.status, response.description.toUtf8(), {}, {}, book});
        if (itself || response.status >= 400 || response.resourceTypes.contains(collectionType))
            continue;
        found << RemoteCard{response.href, response.etag, {}};
    }
    return found;
}

QList<RemoteCard> CardDavClient::fetch(const QUrl& book, const QStringList& hrefs)
{
    d->origin = book;
    // The server may spell an href otherwise (%40 for @): the caller gets its own back.
    QHash<QString, QString> asAsked;
    for (const QString& href : hrefs)
        asAsked.insert(hrefPath(book, href), href);
    QList<RemoteCard> found;
    // from steps 0, 100, 200 for 250 hrefs; each batch is one REPORT at Depth 0.
    for (qsizetype from = 0; from < hrefs.size(); from += multigetBatch) {
        const DavMultistatus batch = d->multistatus(
            "REPORT", book, multigetRequest(hrefs.mid(from, multigetBatch)), QByteArrayLiteral("0"));
        for (const DavMultistatus::Response& response : batch.responses()) {
            // A failing entry or one without card text is left out, which is how a card gone from
            // the server disappears from the result.
            if (response.status >= 400 || response.addressData.isEmpty())
                continue;
            const QString path = hrefPath(book, response.href);
            found << RemoteCard{asAsked.value(path, response.href), response.etag, response.addressData};
        }
    }
    return found;
}

QString CardDavClient::put(const QString& href, const QByteArray& vcard, const QString& etag)
{
    QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", vcardType}};
    if (etag.isEmpty())
        headers.emplaceBack("If-None-Match", "*");
    else
        headers.emplaceBack("If-Match", etag.toUtf8());
    const Answer answer = d->send("PUT", urlOf(href), vcard, headers);
    // A 207 to a PUT is taken as refusal; the first response's description is preferred over the
    // raw body as the reason.
    if (answer.status == 207) {
        // Xandikos tells a card it refuses in a multistatus, with a status 412 for
        // the failed precondition that the card be valid.
        const DavMultistatus read = DavMultistatus::read(answer.body);
        QString reason = detailOf(answer.body, answer.reason);
        if (read.valid() && !read.responses().isEmpty() && !read.responses().first().description.isEmpty())
            reason = read.responses().first().description;
        throw CardDavError(Kind::Refused, answer.status, answer.url.toDisplayString(), reason);
    }
    // A 412 from either precondition reaches fail and becomes Changed.
    if (answer.status < 200 || answer.status > 299)
        d->fail(answer);
    // The new ETag from the header; empty when the server sends none.
    return QString::fromUtf8(answer.etag);
}

void CardDavClient::remove(const QString& href, const QString& etag)
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    if (!etag.isEmpty())
        headers.emplaceBack("If-Match", etag.toUtf8());
    const Answer answer = d->send("DELETE", urlOf(href), QByteArray(), headers);
    // A card already gone counts as deleted.
    if (answer.status == 404)
        return;
    if (answer.status < 200 || answer.status > 299)
        d->fail(answer);
    // A 207 can still hold failures for single resources; each one but 404 fails.
    if (answer.status != 207)
        return;
    const DavMultistatus read = DavMultistatus::read(answer.body);
    for (const DavMultistatus::Response& response : read.responses())
        if (response.status >= 400 && response.status != 404)
            d->fail(Answer{response.status, response.description.toUtf8(), {}, {}, answer.url});
}

QUrl CardDavClient::urlOf(const QString& href) const
{
    // An absolute-path href such as "/dav/user/book/a.vcf" takes origin's scheme and host, so it
    // follows the book or home set last used.
    return d->origin.resolved(QUrl(href));
}

int CardDavClient::requests() const
{
    return d->requests;
}

qint64 CardDavClient::waitedMs() const
{
    return d->waitedMs;
}
