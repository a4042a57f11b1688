#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A WebDAV multistatus answer (RFC 4918, 207) read into what the CardDAV client
// asks for: per resource its href, its status and the properties found.
class DavMultistatus
{
public:
    struct Response
    {
        QString href;   // as the server wrote it
        int status = 0; // the response's own status; 0 when given per property
        QString etag;   // quotes kept
        QByteArray addressData;
        QString displayName;
        QStringList resourceTypes; // "{namespace}name"
        QStringList reports;       // supported reports, "{namespace}name"
        bool syncToken = false;    // the sync-token property is there
        QString principal;         // current-user-principal's href
        QString homeSet;           // addressbook-home-set's href
        QString description;       // responsedescription, or an error element's name
    };

    // Reads `body`; valid() is false when it is no multistatus.
    static DavMultistatus read(const QByteArray& body);
    // Whether `body` is a DAV error naming the precondition `name` (e.g. valid-sync-token).
    static bool namesPrecondition(const QByteArray& body, const QString& name);

    bool valid() const { return m_valid; }
    const QList<Response>& responses() const { return m_responses; }
    QString syncToken() const { return m_syncToken; } // the report's own token

private:
    bool m_valid = false;
    QList<Response> m_responses;
    QString m_syncToken;
};
