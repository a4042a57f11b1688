#pragma once

#include <QString>
#include <QStringList>

// The layout of dbphone.mdb: table Phone (one contact a row) and table Grp
// (one group a row). Text columns use NOCASE, which this program's connection
// replaces with Persian alphabetical order; other SQLite tools still read the
// file with their own NOCASE.
namespace Schema {

inline const QString DatabaseFileName = QStringLiteral("dbphone.mdb");

// Column names in their stored order; Phone's are those of ContactColumns.
QStringList phoneColumns();
QStringList groupColumns();

// Statements that create both tables, and the index on group codes, in an
// empty database.
QStringList createStatements();
// The same on a PostgreSQL server, in `schema` (made when missing) with the
// Persian text rules there. Each table keeps the store's row identity as a last
// column _rowid_; Phone's Row is made from it. The directory's change stamp
// (ServerChangeStamp) comes last.
QStringList serverCreateStatements(const QString& schema);

} // namespace Schema
