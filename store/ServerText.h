#pragma once

#include <QString>
#include <QStringList>

// The Persian text rules of PersianText on a PostgreSQL server, so that the
// statements the program sends to a SQLite file find and sort the same rows
// there: "name like '%علی%'", "digits(mobil) like '%0912%'" and "order by name
// collate nocase", each unchanged and still one statement.
//
// Everything is plain SQL and PL/pgSQL in one schema of the program's; nothing
// needs compiling into the server and no superuser is needed, only the right to
// create objects in that schema.
// - The collation nocase is ICU's fa-IR order with numbers by value, the order
//   of PersianText's NOCASE.
// - LIKE and NOT LIKE on text are the operators ~~ and !~~ of the schema, which
//   take over from the built-in ones when the schema comes before pg_catalog in
//   the search path (see searchPathStatement). A pattern becomes a regular
//   expression that matches the stored text as PersianText::like does; a
//   constant pattern is turned into one once, when the statement is planned.
// - digits(text) gives PersianText::digitsOf.
//
// Where the server differs from SQLite: a backslash in a pattern without an
// ESCAPE clause escapes the next character (LIKE ... ESCAPE reaches the operator
// already rewritten with backslashes, so the operator cannot tell the two
// apart), a pattern ending in a lone backslash or escape character takes it as
// a backslash, and an empty ESCAPE string turns escaping off instead of being an
// error. LIKE on char(n) columns stays the server's own.
namespace ServerText {

// The version of the rules below; a store records the version it has
// (recordStatements), and one without a record has version 1, the rules before
// blanks, half-spaces, hamza seats, accents, presentation forms, +98 and numbers
// by value counted as readers count them.
constexpr int RulesVersion = 2;
constexpr int UnrecordedVersion = 1;

// The statements that create the collation, the functions and the operators in
// schema, which must exist, and record their version; to be run once, in this
// order, when the store's tables are created.
QStringList statements(const QString& schema);

// What ServerTextUpgrade uses to bring older rules up to these: the collation
// under `name`, the functions made anew in place (the operators keep them), and
// the record of RulesVersion in the table textrules, which every role may read.
QString collationStatement(const QString& schema, const QString& name);
QStringList replaceFunctionStatements(const QString& schema);
QStringList recordStatements(const QString& schema);

// What each session on the store runs first: the schema, then pg_catalog.
QString searchPathStatement(const QString& schema);

} // namespace ServerText
