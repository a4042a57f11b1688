#pragma once

#include "exchange/ContactRecord.h"

#include <QString>

// The contacts of an original desktop database file (.mdb). Only the companion
// command links the Jet reader, so the program has the command convert the file
// into a new database in a temporary folder and reads the contacts from there.
class OriginalFile
{
public:
    // Set in the command's environment when its errors are to be shown in a window.
    static constexpr char PersianMessagesVariable[] = "PHONEBOOK_PERSIAN_MESSAGES";

    // The contacts with their groups' codes and names, in the order of their
    // Row. Throws DatabaseError with the command's reason when it fails.
    static QList<ContactRecord> contacts(const QString& path);
};
