#pragma once

#include <QStringList>

// The problems found in a file or its records, as the user reads them: other
// programs' files are read in full, but a reader needs only the first faults.
// Gathered as a file is read, the first Shown are kept and the rest only
// counted, so that a file of a million faults is not held as a million texts.
class ProblemList
{
public:
    static constexpr qsizetype Shown = 20;

    void add(const QString& problem);
    qsizetype count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // As firstOf gives them: the first Shown, then a line counting the rest.
    QStringList lines() const;

    // The first Shown of problems, and after them a line counting the rest:
    // in Persian in the windows, in English on the command line.
    static QStringList firstOf(QStringList problems);

    // "line 3: reason", in the program's language.
    static QString atLine(int line, const QString& reason);
    // The reason for a group code that is not a whole number, as the readers give it.
    static QString notWholeGroupCode(const QString& quotedValue);
    // The reason for a file without a contact.
    static QString noContacts();

private:
    static QString more(qsizetype count);

    QStringList m_first;
    qsizetype m_count = 0;
};
