#include "tools/StoreCopy.h"

#include "exchange/DirectoryCopy.h"
#include "platform/Connection.h"
#include "platform/DatabaseError.h"
#include "tools/CreateDatabase.h"

#include <QFile>

StoreCopy::Summary StoreCopy::run(const QString& source, const QString& destination)
{
    Connection from;
    from.open(source);
    if (Connection::isServerLocation(destination)) {
        Connection to;
        to.open(destination);
        const DirectoryCopy::Summary copied = DirectoryCopy::run(from, to);
        return {Connection::shownLocation(to.path()), copied.groups, copied.contacts};
    }
    const QString file = CreateDatabase::create(destination, {});
    try {
        Connection to;
        to.open(file);
        const DirectoryCopy::Summary copied = DirectoryCopy::run(from, to);
        return {Connection::shownLocation(to.path()), copied.groups, copied.contacts};
    } catch (const DatabaseError&) {
        // The new file is ours alone, and closed by now.
        QFile::remove(file);
        throw;
    }
}
