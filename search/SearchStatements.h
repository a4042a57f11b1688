#pragma once

#include <QString>
#include <QStringList>

// The statements of the search window, as lines of a query's SQL, shared with the
// companion command's printed list so that both read the same contacts in the same
// order. Typed text lands inside a quoted literal with its quotes doubled, so it is
// matched as characters and can never end the literal.
namespace SearchStatements {

// Contacts whose name holds the typed text, by name (the name-search result);
// a typed telephone number also finds the contacts with that number.
QStringList byName(const QString& typedName);
// Contacts of every group whose name holds the typed text, by name (the
// group-search result, with the group's name beside each contact).
QStringList byGroupName(const QString& typedGroupName);
// Every contact by name.
QStringList allByName();
// Every contact in the stored order, ascending Row.
QStringList allByRow();
// The contacts of a group-search statement with the name search's columns, in
// its order: what the contact list reads for that result.
QStringList asContacts(const QStringList& groupSearch);

// Every contact of every group with its group's name, in the group search's order:
// what the group search lists before its pattern.
QStringList everyGroupMember();
// Typed text that is a telephone number: digits of any of the three sets, with
// blanks, dashes, plus signs, brackets and slashes between them. Its digits, or
// nothing for any other text.
QString typedNumberDigits(const QString& typed);

} // namespace SearchStatements
