#pragma once

#include "exchange/ContactRecord.h"

#include <QMap>
#include <functional>
#include <optional>

class Connection;

// How an import files contacts whose file names no group, and what it does with
// contacts that are stored already.
struct ContactImportOptions
{
    // The group of contacts whose file names none; empty: «بدون گروه».
    QString fallbackGroup;
    // Adds a contact even when one with the same name and numbers is stored in
    // its group (see ContactIdentity for what counts as the same).
    bool allowDuplicates = false;
    // Told every hundred contacts how many of how many are done; answering false
    // gives the import up, and then nothing is added.
    std::function<bool(int done, int total)> progress;
};

// Moves every contact of a database out to a vCard, CSV or LDIF file, and the
// contacts of such a file into a database: all of them in one transaction, or
// none when any record is rejected.
class ContactExchange
{
public:
    enum class Format
    {
        VCard,
        Csv,
        Ldif
    };

    // What an import did, for the user: counts, and field by field what was put
    // into a free column or left out.
    struct Summary
    {
        int contactsAdded = 0;
        int groupsCreated = 0;
        int duplicatesSkipped = 0;
        int withoutNameOrNumber = 0; // records of a file with neither, not stored
        int filedUnderFallback = 0;
        QString fallbackGroup;
        QString encoding;
        QMap<QString, int> placed;  // "TEL;TYPE=PAGER -> Fax" and how often
        QMap<QString, int> dropped; // "EMAIL" and how often
        QMap<QString, int> skipped; // properties or columns the reader passed over
        QStringList lines() const;
    };

    // Writes a new file with every contact in Row order and returns how many
    // there were. Throws DatabaseError; an existing file is left unchanged. A
    // vCard export gives the directory its identity first when it has none
    // (DirectoryIdentity), for the cards' UIDs.
    static int exportFile(const QString& database, const QString& file, Format format);

    // Adds the contacts of `file` to an existing database, but for records with
    // neither a name nor a number (an e-mail address or a note alone). Every rejected
    // record is listed by line in the DatabaseError thrown, and then nothing
    // is added. For vCard, `file` may be a folder of cards (one a file, as
    // Outlook and khard keep them): every .vcf and .vcard file in it, in name
    // order, is read as one, and a problem is named by its file and line.
    static Summary importFile(const QString& database, const QString& file, Format format,
                              const ContactImportOptions& options = {});
    // Adds records read elsewhere, such as an original desktop database's, as
    // importFile adds a file's.
    static Summary importRecords(const QString& database, const QList<ContactRecord>& records,
                                 const ContactImportOptions& options = {});

    // Every contact with its group's name, in Row order; or only the one of `row`.
    static QList<ContactRecord> load(const Connection& connection, std::optional<qint64> row = std::nullopt);
    // Each contact with its group's name in Row order, handed over as it is read.
    static void eachContact(Connection& connection, const std::function<void(const ContactRecord&)>& visit);

    // Adds `records` in one transaction. A contact goes to the group its record
    // names: the group of that code and name, else the group of that name, else a
    // new group of that name under the record's code when it is free (so that a
    // round trip into an empty database keeps every code), else under the next
    // free code. A record naming only a code joins that code's group; a record
    // naming none joins the fallback group, made under the next free code when
    // missing. A number without a column of its own goes into the first empty
    // of Mobil, Company, Home and Fax, the organisation into an empty Factory;
    // everything else is counted as dropped.
    static Summary store(Connection& connection, const QList<ContactRecord>& records,
                         const ContactImportOptions& options = {});
};
