#pragma once

#include "exchange/ContactRecord.h"

#include <QByteArray>
#include <QDateTime>

// A card kept by an address book, and the directory's contact that stands for it.
// The card holds more than the directory has columns for (e-mail, photo,
// birthday, notes, other numbers, labels): the directory reads only its columns
// from it, and writes back only the columns that differ, into the card as it is.
class VCardMerge
{
public:
    // The contact as the directory takes it from `card` (3.0 or 4.0): what
    // VCardFormat reads, with the organisation as the factory when the card has no
    // factory of its own. Numbers without a column of their own stay on the card.
    // This program's own X-PHONEBOOK- properties are passed over where they no
    // longer agree with the property they stand beside (a phone changed the number,
    // the organisation or the street since), and merged() leaves them out.
    // Throws DatabaseError for anything but one contact's card.
    static ContactRecord fields(const QByteArray& card);

    // `card` with the directory's `record` written into it: each column whose value
    // differs from fields(card) replaces the property it came from (a number keeps
    // its item group, TYPE and label), or is added as this program writes it, or its
    // property is removed when the column was emptied; the group replaces the first
    // category. Every other property, the card's version, its UID and its line
    // order stay; REV becomes `revised`. Unchanged columns leave the card as it was,
    // but for REV.
    static QByteArray merged(const QByteArray& card, const ContactRecord& record, const QDateTime& revised);
};
