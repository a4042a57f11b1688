#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The change stamp of one directory on a PostgreSQL server: a counter row that
// statement-level triggers on Phone and Grp count up with every change, so that
// only a change to this directory changes it, not the writes to other databases
// of the same server.
namespace ServerChangeStamp {

// The counter, its row and the triggers, in `schema` where Phone and Grp are.
QStringList createStatements(const QString& schema);
// The counter, read in one round trip.
QByteArray readStatement(const QString& schema);
// How many of the two triggers are there with the counter: 2 when it is whole.
QString presenceStatement(const QString& schema);

} // namespace ServerChangeStamp
