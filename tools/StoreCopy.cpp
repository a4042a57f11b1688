/*
 * Copies one store into another: the source is opened first; a server destination is opened and
 * filled directly, while a folder destination gets a new file from CreateDatabase::create, whose
 * callback fills it. The summary names the written store and the counts.
 */
#include "tools/StoreCopy.h"

#include "exchange/DirectoryCopy.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "tools/CreateDatabase.h"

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
    DirectoryCopy::Summary copied;
    const QString file = CreateDatabase::create(destination, {}, [&](const QString& partial) {
        Connection to;
        to.open(partial);
        copied = DirectoryCopy::run(from, to);
    });
    return {Connection::shownLocation(file), copied.groups, copied.contacts};
}
