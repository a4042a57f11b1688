/*
 * Parses a WebDAV multistatus body with one streaming XML reader, descending from multistatus
 * through response and propstat to prop. Each helper reads its element to its end, so the caller's
 * loop goes on at the next sibling. A propstat's properties are merged into its response only when
 * that propstat's status is 2xx; later successful propstats replace single values and add to the
 * lists. The report's own sync-token is kept apart from the per-resource sync-token flag.
 * namesPrecondition reads a DAV:error body on its own, with a fresh reader.
 */
#include "sync/DavMultistatus.h"

#include <QXmlStreamReader>

namespace {

const QString dav = QStringLiteral("DAV:");
const QString cardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");

QString qualifiedName(const QXmlStreamReader& xml)
{
    // Gives names in the "{namespace}name" form, e.g. "{DAV:}collection", which is the form
    // resourceTypes and reports hold.
    return QLatin1Char('{') + xml.namespaceUri().toString() + QLatin1Char('}') + xml.name().toString();
}

bool isDav(const QXmlStreamReader& xml, QLatin1StringView name)
{
    // Compares the namespace URI, not the prefix, so "d:href" and "D:href" both match when bound
    // to DAV:.
    return xml.namespaceUri() == dav && xml.name() == name;
}

// "HTTP/1.1 404 Not Found" gives 404.
int statusOf(const QString& line)
{
    // simplified() collapses runs of spaces, so "HTTP/1.1  207  Multi-Status" still gives 207; a
    // line without a second part, or one that is not a number, gives 0.
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts.at(1).toInt() : 0;
}

// The names of the elements directly inside the current one, which is read to its end.
QStringList childNames(QXmlStreamReader& xml)
{
    QStringList names;
    while (xml.readNextStartElement()) {
        names << qualifiedName(xml);
        xml.skipCurrentElement();
    }
    return names;
}

// The text of the first DAV:href inside the current element, which is read to its end.
QString innerHref(QXmlStreamReader& xml)
{
    QString href;
    while (xml.readNextStartElement()) {
        // Only the first href is kept; the loop still runs over every child so that the element is
        // read to its end.
        if (isDav(xml, QLatin1StringView("href")) && href.isEmpty())
            href = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    return href;
}

// supported-report-set: supported-report / report / the report's element.
QStringList supportedReports(QXmlStreamReader& xml)
{
    QStringList reports;
    while (xml.readNextStartElement()) {
        if (!isDav(xml, QLatin1StringView("supported-report"))) {
            xml.skipCurrentElement();
            continue;
        }
        // This inner loop reads the supported-report to its end, so the outer loop goes on with
        // the next sibling.
        while (xml.readNextStartElement()) {
            if (isDav(xml, QLatin1StringView("report")))
                reports << childNames(xml);
            else
                xml.skipCurrentElement();
        }
    }
    return reports;
}

void readProperties(QXmlStreamReader& xml, DavMultistatus::Response& into)
{
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        // Elements in any other namespace are skipped whatever their local name.
        if (xml.namespaceUri() == cardDav) {
            if (name == QLatin1StringView("address-data"))
                into.addressData = xml.readElementText().toUtf8();
            else if (name == QLatin1StringView("addressbook-home-set"))
                into.homeSet = innerHref(xml);
            else
                xml.skipCurrentElement();
        } else if (xml.namespaceUri() == dav) {
            if (name == QLatin1StringView("getetag"))
                into.etag = xml.readElementText().trimmed();
            else if (name == QLatin1StringView("displayname"))
                into.displayName = xml.readElementText().trimmed();
            else if (name == QLatin1StringView("resourcetype"))
                into.resourceTypes = childNames(xml);
            else if (name == QLatin1StringView("supported-report-set"))
                into.reports = supportedReports(xml);
            else if (name == QLatin1StringView("current-user-principal"))
                into.principal = innerHref(xml);
            else if (name == QLatin1StringView("sync-token")) {
                // Only the property's presence is recorded; its text is skipped unread.
                into.syncToken = true;
                xml.skipCurrentElement();
            } else
                xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
}

// A propstat's properties count only when its status is a success: the others
// list the properties the resource does not have.
void readPropstat(QXmlStreamReader& xml, DavMultistatus::Response& into)
{
    // Properties go into a separate Response because the status may come after the prop; a failed
    // propstat then leaves `into` untouched.
    DavMultistatus::Response found;
    int status = 0;
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1StringView("prop")))
            readProperties(xml, found);
        else if (isDav(xml, QLatin1StringView("status")))
            status = statusOf(xml.readElementText());
        else
            xml.skipCurrentElement();
    }
    // A missing or unreadable status gives 0 and is dropped too, as is "HTTP/1.1 404 Not Found"
    // (404).
    if (status < 200 || status > 299)
        return;
    if (!found.etag.isEmpty())
        into.etag = found.etag;
    if (!found.addressData.isEmpty())
        into.addressData = found.addressData;
    if (!found.displayName.isEmpty())
        into.displayName = found.displayName;
    // Appended rather than replaced, so the lists from two successful propstats both count.
    into.resourceTypes << found.resourceTypes;
    into.reports << found.reports;
    into.syncToken = into.syncToken || found.syncToken;
    if (!found.principal.isEmpty())
        into.principal = found.principal;
    if (!found.homeSet.isEmpty())
        into.homeSet = found.homeSet;
}

DavMultistatus::Response readResponse(QXmlStreamReader& xml)
{
    DavMultistatus::Response response;
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1StringView("href")))
            response.href = xml.readElementText().trimmed();
        else if (isDav(xml, QLatin1StringView("status")))
            response.status = statusOf(xml.readElementText());
        else if (isDav(xml, QLatin1StringView("propstat")))
            readPropstat(xml, response);
        else if (isDav(xml, QLatin1StringView("responsedescription")))
            response.description = xml.readElementText().trimmed();
        else if (isDav(xml, QLatin1StringView("error"))) {
            // The error's children by qualified name, e.g. "{DAV:}valid-sync-token". The first one
            // becomes the description only while no responsedescription is set; a
            // responsedescription read later still overwrites it.
            const QStringList conditions = childNames(xml);
            if (response.description.isEmpty() && !conditions.isEmpty())
                response.description = conditions.first();
        } else
            xml.skipCurrentElement();
    }
    return response;
}

} // namespace

DavMultistatus DavMultistatus::read(const QByteArray& body)
{
    DavMultistatus multistatus;
    QXmlStreamReader xml(body);
    // An empty body, or any root other than DAV:multistatus, returns with valid() false and no
    // responses.
    if (!xml.readNextStartElement() || !isDav(xml, QLatin1StringView("multistatus")))
        return multistatus;
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1StringView("response")))
            multistatus.m_responses << readResponse(xml);
        else if (isDav(xml, QLatin1StringView("sync-token")))
            multistatus.m_syncToken = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    // A body that breaks off or is malformed partway keeps the responses read so far, but valid()
    // is false.
    multistatus.m_valid = !xml.hasError();
    return multistatus;
}

bool DavMultistatus::namesPrecondition(const QByteArray& body, const QString& name)
{
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || !isDav(xml, QLatin1StringView("error")))
        return false;
    while (xml.readNextStartElement()) {
        // Only the local name of each direct child of the root is compared; its namespace is not
        // checked.
        if (xml.name() == name)
            return true;
        xml.skipCurrentElement();
    }
    return false;
}
