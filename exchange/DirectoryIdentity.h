#pragma once

#include <QString>
#include <QUuid>

class Connection;

// What makes a contact's exported card the same card on every export: its UID.
//
// A contact is known durably by its Row, which the store never gives again
// (SQLite's AUTOINCREMENT, the server's row identity) and which copies and
// backups keep. A Row alone is not enough: another directory has a Row 5 too.
// So each directory holds one random identity of its own, in the one-row table
// DirectoryIdentity beside Phone and Grp, made by the first export that finds
// none and carried along by a copy or backup. A card's UID is the name-based
// UUID of its Row under that identity: the same on every export of the
// directory or of its copies, and never that of a contact of another directory.
class DirectoryIdentity
{
public:
    // The store's identity, or a null one when it has none yet.
    static QUuid read(const Connection& connection);
    // The store's identity, made and committed first when it has none.
    static QUuid obtain(Connection& connection);
    // Gives `to` the identity of `from`, if that has one; within the caller's
    // writing transaction on `to`.
    static void copy(const Connection& from, Connection& to);
    // The UID of the card of the contact with `row` in the directory `identity`.
    static QString contactUid(const QUuid& identity, qint64 row);
};
