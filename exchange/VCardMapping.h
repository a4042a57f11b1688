#pragma once

#include "exchange/ContactRecord.h"

#include <QString>
#include <QStringList>

// Which vCard property carries which of the directory's columns: shared by the
// reader and writer (VCardFormat) and the card merge (VCardMerge), so that a
// card written into is read back the way it was meant.
namespace VCardMapping {

// Followed by a TEL type: the number as typed, where TEL carries it with its prefix.
inline const QString TypedProperty = QStringLiteral("X-PHONEBOOK-TYPED-");
// The three address lines each in its place, where ADR's street would not bring them back.
inline const QString StreetProperty = QStringLiteral("X-PHONEBOOK-STREET");

// The telephone columns, each written as TEL of its type.
QList<ContactColumn> telephoneColumns();
// The number TEL carries for a column: a landline with its dialling prefix in
// front where that gives one dialable number, the mobile as typed.
QString dialledNumber(const ContactColumn& column, const ContactRecord& record);

// The TYPE values of a property, upper-cased, that tell what it is: HOME, CELL, PAGER...
QStringList meaningfulTypes(const QStringList& types);
// The column a TEL of these types, in an item group of that label, belongs in:
// by its types, or by the label where it has none; none for a pager, "other"
// and the unknown.
QString telephoneColumn(const QStringList& types, const QString& groupLabel);
// Apple's standard labels come wrapped as _$!<Mobile>!$_.
QString readableLabel(QString label);
// A number as a tel: URI gives it ("tel:+98-21-4455-6677;ext=102"): the number
// with its extension written as people read it, "+98-21-4455-6677 x102".
QString numberOfUri(const QString& uri);
// Labels Google gives every contact, which are no group: "myContacts", "starred".
bool isSystemLabel(QString label);

// N with the whole name as the given name: a phone shows it as typed, and no
// part of it is taken for a family name it may not be.
QString structuredName(const QString& name);
// The street of ADR: the address lines one to a line, as phones write them,
// without the empty lines at the end.
QStringList streetLines(const ContactRecord& record);
// A reader splitting the street at its line breaks and passing over blank lines
// finds each column again: no line holds a break or is blank, and what was left
// off the end was empty.
bool streetComesBack(const ContactRecord& record, const QStringList& lines);
// The three address lines as X-PHONEBOOK-STREET's value.
QString streetValue(const ContactRecord& record);

} // namespace VCardMapping
