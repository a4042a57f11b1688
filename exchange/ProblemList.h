#pragma once

#include <QStringList>

// The problems found in a file or its records, as the user reads them: other
// programs' files are read in full, but a reader needs only the first faults.
class ProblemList
{
public:
    static constexpr qsizetype Shown = 20;

    // The first Shown of problems, and after them a line counting the rest:
    // in Persian in the windows, in English on the command line.
    static QStringList firstOf(QStringList problems);

    // "line 3: reason", in the program's language.
    static QString atLine(int line, const QString& reason);
    // The reason for a group code that is not a whole number, as the readers give it.
    static QString notWholeGroupCode(const QString& quotedValue);
    // The reason for a file without a contact.
    static QString noContacts();
};
