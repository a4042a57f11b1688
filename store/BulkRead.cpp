#include "store/BulkRead.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/ServerCall.h"

#include <cstring>
#include <libpq-fe.h>

namespace {

// The byte an escape of COPY's text format stands for: \t, \n, \r, \b, \f, \v, or
// the byte itself after the backslash (\\ is a backslash).
char unescaped(char escape)
{
    switch (escape) {
    case 't':
        return '\t';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'v':
        return '\v';
    default:
        return escape;
    }
}

} // namespace

BulkRead::BulkRead(const Connection& connection, const QString& select)
{
    if (!connection.isServer()) {
        m_statement.emplace(connection, select);
        return;
    }
    m_server = connection.server();
    ServerCall::startCopy(m_server, QStringLiteral("COPY (%1) TO STDOUT").arg(select).toUtf8());
    m_copying = true;
}

BulkRead::~BulkRead()
{
    PQfreemem(m_line);
    if (m_copying)
        ServerCall::cancelCopy(m_server);
}

bool BulkRead::next()
{
    if (m_statement)
        return m_statement->step();
    if (!m_copying)
        return false;
    char* line = nullptr;
    int length = 0;
    try {
        length = ServerCall::getCopyData(m_server, &line);
    } catch (const DatabaseError&) {
        // The copy has ended with the failure: nothing is left to cancel.
        m_copying = false;
        throw;
    }
    if (length < 0) {
        m_copying = false;
        return false;
    }
    takeRow(line, length);
    return true;
}

QByteArrayView BulkRead::utf8(int column) const
{
    if (m_statement)
        return m_statement->utf8(column);
    const Field field = m_fields.value(column, Field{0, 0, true});
    if (field.null)
        return {};
    return {m_text + field.start, field.size};
}

void BulkRead::takeRow(char* line, qsizetype length)
{
    PQfreemem(m_line);
    m_line = line;
    m_fields.resize(0);
    const char* end = line + length;
    // Each row ends with a newline.
    if (end > line && end[-1] == '\n')
        --end;
    // Each field is the line's own bytes between tabs, unless it holds an escape
    // other than the whole field \N.
    m_text = line;
    for (const char* start = line;;) {
        const char* stop = static_cast<const char*>(std::memchr(start, '\t', end - start));
        const qsizetype size = (stop ? stop : end) - start;
        const bool null = size == 2 && start[0] == '\\' && start[1] == 'N';
        if (!null && std::memchr(start, '\\', size))
            break;
        m_fields.append({start - line, size, null});
        if (!stop)
            return;
        start = stop + 1;
    }
    m_fields.resize(0);
    m_row.resize(0);
    m_text = m_row.constData();
    const char* rawStart = line; // where the field begins in the line
    qsizetype start = 0;         // and in m_row
    for (const char* at = line;;) {
        const char* stop = at;
        while (stop < end && *stop != '\t' && *stop != '\\')
            ++stop;
        m_row.append(at, stop - at);
        if (stop + 1 < end && *stop == '\\') {
            m_row += unescaped(stop[1]);
            at = stop + 2;
            continue;
        }
        // \N alone is NULL; a text "\N" comes as \\N.
        const bool null = stop - rawStart == 2 && rawStart[0] == '\\' && rawStart[1] == 'N';
        m_fields.append({start, m_row.size() - start, null});
        if (stop >= end) {
            m_text = m_row.constData();
            return;
        }
        at = rawStart = stop + 1;
        start = m_row.size();
    }
}
