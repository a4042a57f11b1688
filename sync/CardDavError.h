#pragma once

#include <QString>
#include <stdexcept>

// A CardDAV request that failed, with what the user is told about it: in Persian
// in the windows, in English on the command line (UserText).
class CardDavError : public std::runtime_error
{
public:
    enum class Kind
    {
        Address,      // no server at that address, or no CardDAV there
        Unauthorized, // 401: wrong user name or password
        Forbidden,    // 403
        NotFound,     // 404: the address book is gone
        Changed,      // 412: the card changed meanwhile (or exists already)
        Server,       // 5xx
        Timeout,
        Tls,          // the certificate is not trusted, or the TLS handshake failed
        Refused,      // another 4xx for one card, e.g. 400 or 415 on a PUT
        TokenInvalid, // the sync token is no longer known to the server
        Network       // the connection broke off
    };

    CardDavError(Kind kind, int status, const QString& url, const QString& detail = QString(),
                 const QString& fingerprint = QString());

    Kind kind() const { return m_kind; }
    int status() const { return m_status; } // the HTTP status; 0 when none came
    QString url() const { return m_url; }
    // What the server or the network said, as it said it.
    QString detail() const { return m_detail; }
    // For Kind::Tls: the server certificate's SHA-256, as hex pairs joined by ':'.
    QString fingerprint() const { return m_fingerprint; }

private:
    Kind m_kind;
    int m_status;
    QString m_url;
    QString m_detail;
    QString m_fingerprint;
};
