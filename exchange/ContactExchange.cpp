/*
 * Moves contacts between the database's Phone and Grp tables and vCard, CSV or LDIF files. An
 * export opens the database and hands each contact, as eachContact reads it, to a NewFileWriter
 * that is finished only at the end. An import reads one file, or every card of a folder, through a
 * format reader that passes each record to a sink. The sink counts the record, collects NUL
 * problems, sets aside records without name or number and otherwise adds the record to a single
 * ContactImport, which is committed only after every file was read without problems. Store errors
 * are re-raised through importRefused, and Summary::lines turns an import's counts into English or
 * Persian sentences.
 */
#include "exchange/ContactExchange.h"

#include "data/ContactColumns.h"
#include "exchange/ContactImport.h"
#include "exchange/CsvFormat.h"
#include "exchange/DirectoryIdentity.h"
#include "exchange/LdifFormat.h"
#include "exchange/NewFileWriter.h"
#include "exchange/PhoneRows.h"
#include "exchange/ProblemList.h"
#include "exchange/QuotedText.h"
#include "exchange/VCardFormat.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Digits.h"
#include "store/Statement.h"
#include "store/UserText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// A file's name in a message, in the program's language.
QString shownFile(const QString& path)
{
    // The path is shown with the platform's separators and marked as a left-to-right part, so it
    // keeps its order inside a Persian sentence.
    return UserText::leftToRightPart(QDir::toNativeSeparators(path));
}

// A column as a Persian sentence names it: its caption in Persian letters, without
// the stretching of the entry window's labels.
QString persianColumnName(const QString& column)
{
    // A column without a known caption is shown under its own Latin name.
    const ContactColumn* known = ContactColumns::find(column);
    if (!known)
        return UserText::leftToRightPart(column);
    QString caption = known->caption;
    // Arabic yeh (U+064A) becomes Persian yeh (U+06CC), Arabic kaf (U+0643) becomes keheh
    // (U+06A9), and every tatweel (U+0640), the stretching character, is removed; simplified then
    // trims the caption and collapses its spaces.
    caption.replace(QChar(0x064A), QChar(0x06CC)).replace(QChar(0x0643), QChar(0x06A9)).remove(QChar(0x0640));
    return UserText::persianDigits(caption.simplified());
}

// Whether a record read from a file holds a name or a number, in a column of its
// own or as a telephone number without one; without either it is no contact.
bool hasNameOrNumber(const ContactRecord& record)
{
    // Works on whole code points, so a digit is found in any script Digits::valueOf gives a value
    // of 0 or more; "۰۹۱۲" counts, "+-()" alone does not.
    const auto hasDigit = [](const QString& text) {
        const QList<uint> codePoints = text.toUcs4();
        return std::any_of(codePoints.cbegin(), codePoints.cend(),
                           [](uint c) { return Digits::valueOf(char32_t(c)) >= 0; });
    };
    // A name made only of spaces does not count.
    if (!record.text(ContactColumns::name(ContactColumns::Name)).trimmed().isEmpty())
        return true;
    const QStringList numberColumns = ContactColumns::telephoneNames();
    if (std::any_of(numberColumns.cbegin(), numberColumns.cend(),
                    [&](const QString& column) { return hasDigit(record.text(column)); }))
        return true;
    // Telephone extras are numbers the file held without a column of their own.
    return std::any_of(record.extras.cbegin(), record.extras.cend(), [&](const ContactRecord::Extra& extra) {
        return extra.kind == ContactRecord::Extra::Kind::Telephone && hasDigit(extra.value);
    });
}

// A NUL ends a text on a server and in the windows, though a file would keep
// it: a record holding one in what it would store is named by its line, with
// the fields that hold it; empty for a record without one.
QString nulProblem(const ContactRecord& record)
{
    // Every text column, the group name and each extra that is not of kind Other are searched; an
    // extra is named by its label as QuotedText::start shows it.
    const QChar nul(0);
    QStringList fields;
    for (auto it = record.texts.cbegin(); it != record.texts.cend(); ++it)
        if (it.value().contains(nul))
            fields << it.key();
    if (record.groupName.contains(nul))
        fields << UserText::pick(QStringLiteral("the group name"), QStringLiteral("نام گروه"));
    for (const ContactRecord::Extra& extra : record.extras)
        if (extra.kind != ContactRecord::Extra::Kind::Other && extra.value.contains(nul))
            fields << QuotedText::start(extra.label);
    if (fields.isEmpty())
        return {};
    // Sorting lists the fields alphabetically, whatever order the record's containers hold them
    // in.
    fields.sort();
    return UserText::pick(
        QStringLiteral("line %1: a NUL character in %2, which the directory cannot keep.")
            .arg(record.line)
            .arg(fields.join(QStringLiteral(", "))),
        QStringLiteral(
            "سطر %1: نویسهٔ NUL در %2، که دفتر تلفن نگه نمی‌دارد.")
            .arg(UserText::persianDigits(QString::number(record.line)))
            .arg(fields.join(QStringLiteral("، "))));
}

void openForReading(QFile& file)
{
    // A failed open is raised as a DatabaseError, the one error type the callers catch, with the
    // shown path and Qt's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(
            UserText::pick(QStringLiteral("Cannot read %1: %2"), QStringLiteral("پروندهٔ %1 خوانده نشد: %2"))
                .arg(shownFile(file.fileName()), file.errorString()));
}

ParsedContacts parsed(QIODevice& file, ContactExchange::Format format, const RecordSink& sink)
{
    // Ldif breaks out and is read after the switch, so every path returns, even a Format value
    // outside the enum.
    switch (format) {
    case ContactExchange::Format::VCard:
        return VCardFormat::read(file, sink);
    case ContactExchange::Format::Csv:
        return CsvFormat::read(file, sink);
    case ContactExchange::Format::Ldif:
        break;
    }
    return LdifFormat::read(file, sink);
}

// What a store error tells the user of an import, which then added nothing.
DatabaseError importRefused(const QString& database, const DatabaseError& error)
{
    return DatabaseError(
        UserText::pick(
            QStringLiteral("Cannot import into %1; nothing was added: %2"),
            QStringLiteral("نشانی‌ها به %1 آورده نشد و چیزی افزوده نشد: %2"))
            .arg(shownFile(Connection::shownLocation(database)), error.text()));
}

// The columns of a contact as recordOf reads them, over Phone p.
QString recordColumns()
{
    // When several Grp rows share a code, the one inserted first gives the name; a code without a
    // group gives NULL. The join adds "p." to each column after the first, e.g. "p.Name, p.Home".
    return QStringLiteral("p.Code, p.Row, (SELECT g.Name FROM Grp g WHERE g.Code = p.Code ORDER BY g._rowid_ "
                          "LIMIT 1), p.%1")
        .arg(ContactRecord::textColumns().join(QStringLiteral(", p.")));
}

ContactRecord recordOf(const Statement& contact)
{
    // Columns from index 3 on are the text columns in textColumns order, as recordColumns builds
    // the query; the two must stay in step.
    static const QStringList texts = ContactRecord::textColumns();
    ContactRecord record;
    // A NULL code leaves groupCode empty: a contact without a group.
    if (!contact.value(0).isNull())
        record.groupCode = contact.value(0).toLongLong();
    record.row = contact.value(1).toLongLong();
    record.groupName = contact.text(2);
    for (qsizetype i = 0; i < texts.size(); ++i)
        record.texts.insert(texts[i], contact.text(int(i) + 3));
    return record;
}

} // namespace

QList<ContactRecord> ContactExchange::load(const Connection& connection, std::optional<qint64> row)
{
    // The WHERE clause is added only for a row, and then its placeholder is the only one, bound at
    // index 1.
    Statement contacts(connection,
                       QStringLiteral("SELECT %1 FROM Phone p %2 ORDER BY p.Row")
                           .arg(recordColumns(), row ? QStringLiteral("WHERE p.Row = ?") : QString()));
    if (row)
        contacts.bind(1, *row);
    QList<ContactRecord> records;
    while (contacts.step())
        records << recordOf(contacts);
    return records;
}

void ContactExchange::eachContact(Connection& connection,
                                  const std::function<void(const ContactRecord&)>& visit)
{
    PhoneRows::each(connection, recordColumns(), [&visit](const Statement& row) { visit(recordOf(row)); });
}

ContactExchange::Summary ContactExchange::store(Connection& connection, const QList<ContactRecord>& records,
                                                const ContactImportOptions& options)
{
    // All records are checked before ContactImport is made, so every NUL line is reported together
    // and nothing is started when any exists.
    ProblemList refused;
    for (const ContactRecord& record : records)
        if (const QString problem = nulProblem(record); !problem.isEmpty())
            refused.add(problem);
    if (!refused.isEmpty())
        throw DatabaseError(refused.lines().join(u'\n'));
    ContactImport import(connection, options);
    // The count of records is passed as the total for progress.
    for (const ContactRecord& record : records)
        import.add(record, int(records.size()));
    return import.commit();
}

int ContactExchange::exportFile(const QString& database, const QString& file, Format format)
{
    Connection connection;
    connection.open(database);
    NewFileWriter written(file);
    // The directory gets its identity only for an export that can be written.
    const VCardFormat::Origin origin =
        format == Format::VCard
            ? VCardFormat::Origin{DirectoryIdentity::obtain(connection), QDateTime::currentDateTimeUtc()}
            : VCardFormat::Origin{};
    // The CSV header lines are written before any contact row.
    if (format == Format::Csv)
        written.write(CsvFormat::headerLines());
    // Each contact is written as it is read.
    int count = 0;
    eachContact(connection, [&](const ContactRecord& record) {
        // The writer is chosen per record; every card of one export shares the same origin, so the
        // same identity and time.
        written.write(format == Format::Csv     ? CsvFormat::rowOf(record)
                      : format == Format::VCard ? VCardFormat::cardOf(record, origin)
                                                : LdifFormat::entryOf(record));
        ++count;
    });
    // Reached only after every contact was written; an exception from reading or writing skips it.
    written.finish();
    return count;
}

ContactExchange::Summary ContactExchange::importFile(const QString& database, const QString& file,
                                                     Format format, const ContactImportOptions& options)
{
    // A folder of cards is read as one file, every .vcf and .vcard file in name order.
    const bool folder = format == Format::VCard && QFileInfo(file).isDir();
    const QDir dir(file);
    const QStringList names = folder
                                  ? dir.entryList({QStringLiteral("*.vcf"), QStringLiteral("*.vcard")},
                                                  QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase)
                                  : QStringList{file};
    // Bytes of every file are summed in advance, for the estimate of how many contacts there are.
    qint64 totalBytes = 0;
    for (const QString& name : names)
        totalBytes += QFileInfo(dir.filePath(name)).size();
    // For a folder this QFile stays unnamed and unopened; each card is opened in the loop instead.
    QFile input(folder ? QString() : file);
    if (!folder)
        openForReading(input);

    Connection connection;
    connection.open(database);
    // Wraps any DatabaseError raised by the store work into importRefused's message and passes on
    // the work's result otherwise.
    const auto storing = [&database](const auto& work) {
        try {
            return work();
        } catch (const DatabaseError& error) {
            throw importRefused(database, error);
        }
    };
    // Held in an optional so that its construction, which may throw, runs inside storing.
    std::optional<ContactImport> import;
    storing([&] { import.emplace(connection, options); });
    // Each record is checked and stored as it is read; a problem anywhere in the
    // file leaves the transaction to be rolled back.
    int records = 0;
    int withoutNameOrNumber = 0;
    ProblemList nulProblems;
    qint64 bytesBefore = 0;
    const QFile* reading = &input;
    const RecordSink store = [&](ContactRecord&& record) {
        ++records;
        if (const QString problem = nulProblem(record); !problem.isEmpty())
            nulProblems.add(problem);
        if (!hasNameOrNumber(record)) {
            ++withoutNameOrNumber;
            return;
        }
        // Once any NUL problem is known, later records are still counted and checked, so every NUL
        // line is listed, but no longer stored.
        if (!nulProblems.isEmpty())
            return;
        // How many contacts the file holds, as far as the bytes read so far tell.
        const qint64 done = bytesBefore + reading->pos();
        // Example: 50 records after 200 of 1000 bytes gives 50 * 1000 / 200 = 250; max keeps the
        // estimate no lower than the records seen, and done > 0 avoids a division by zero.
        const int total = done > 0 ? std::max<int>(records, int(records * totalBytes / done)) : records;
        storing([&] { import->add(record, total); });
    };

    QStringList problems;
    QStringList encodings;
    QHash<QString, int> skipped;
    for (const QString& name : names) {
        QFile card(dir.filePath(name));
        if (folder) {
            openForReading(card);
            reading = &card;
        }
        // The reader calls the store sink for each record while it reads, so the contacts are
        // added during this call.
        const ParsedContacts read = parsed(folder ? card : input, format, store);
        // Each problem of a folder's card names its file, as each encoding does when the files differ.
        for (const QString& problem : read.problems)
            problems << (folder ? name + QStringLiteral(": ") + problem : problem);
        for (auto it = read.skipped.cbegin(); it != read.skipped.cend(); ++it)
            skipped[it.key()] += it.value();
        // Each distinct encoding is kept once, in the order first met.
        if (!encodings.contains(read.encoding))
            encodings << read.encoding;
        // Advancing by the finished file's size lets the next card's position continue the byte
        // count.
        bytesBefore += (folder ? card : input).size();
    }
    // A reader's problems take precedence; NUL problems are shown only when the readers found
    // none.
    if (problems.isEmpty())
        problems = nulProblems.lines();
    if (!problems.isEmpty())
        throw DatabaseError(UserText::pick(QStringLiteral("%1 was not imported; nothing was added:\n%2"),
                                           QStringLiteral("پروندهٔ %1 آورده نشد و چیزی افزوده نشد:\n%2"))
                                .arg(shownFile(file), ProblemList::firstOf(problems).join(u'\n')));
    // records also counts records without name or number, so a file holding only those does not
    // fail here but reports them in the summary.
    if (records == 0)
        throw DatabaseError(
            UserText::pick(QStringLiteral("%1 holds no contacts; there was nothing to import."),
                           QStringLiteral("در %1 هیچ مخاطبی نیست؛ چیزی برای آوردن نبود."))
                .arg(shownFile(file)));
    // Commit comes only after every file was read and checked; a failure here is worded as a
    // refused import.
    Summary summary = storing([&] { return import->commit(); });
    summary.withoutNameOrNumber = withoutNameOrNumber;
    summary.encoding = encodings.join(QStringLiteral(", "));
    for (auto it = skipped.cbegin(); it != skipped.cend(); ++it)
        summary.skipped[QuotedText::start(it.key())] += it.value();
    return summary;
}

ContactExchange::Summary ContactExchange::importRecords(const QString& database,
                                                        const QList<ContactRecord>& records,
                                                        const ContactImportOptions& options)
{
    Connection connection;
    connection.open(database);
    try {
        return store(connection, records, options);
    } catch (const DatabaseError& error) {
        // The same wording as importFile's for a store error, whether from the NUL check or
        // ContactImport.
        throw importRefused(database, error);
    }
}

QStringList ContactExchange::Summary::lines() const
{
    // The first line, with the added contacts and created groups, is always present; the others
    // appear only for non-zero counts or a known encoding.
    QStringList lines{UserText::pick(
        QStringLiteral("%1 contacts added, %2 groups created.").arg(contactsAdded).arg(groupsCreated),
        QStringLiteral("%1 مخاطب افزوده شد، %2 گروه ساخته شد.")
            .arg(UserText::persianNumber(contactsAdded), UserText::persianNumber(groupsCreated)))};
    if (duplicatesSkipped > 0)
        lines << UserText::pick(
            QStringLiteral("%1 contacts skipped: the same name and numbers are stored already in the same "
                           "group (--allow-duplicates adds them).")
                .arg(duplicatesSkipped),
            QStringLiteral("%1 مخاطب کنار گذاشته شد: همین نام و شماره‌ها در همین "
                           "گروه "
                           "ثبت "
                           "شده "
                           "است.")
                .arg(UserText::persianNumber(duplicatesSkipped)));
    if (withoutNameOrNumber > 0)
        lines << UserText::pick(QStringLiteral("%1 contacts skipped: they have neither a name nor a number.")
                                    .arg(withoutNameOrNumber),
                                QStringLiteral("%1 مخاطب کنار گذاشته شد: نه نامی دارند و نه "
                                               "شماره‌ای.")
                                    .arg(UserText::persianNumber(withoutNameOrNumber)));
    if (filedUnderFallback > 0)
        lines << UserText::pick(QStringLiteral("%1 contacts named no group and were filed under «%2».")
                                    .arg(filedUnderFallback)
                                    .arg(fallbackGroup),
                                QStringLiteral("%1 مخاطب گروهی نداشت و در گروه «%2» گذاشته شد.")
                                    .arg(UserText::persianNumber(filedUnderFallback), fallbackGroup));
    if (!encoding.isEmpty())
        lines << UserText::pick(
            QStringLiteral("Encoding: %1.").arg(encoding),
            QStringLiteral("کدگذاری نویسه‌ها: %1.").arg(UserText::leftToRightPart(encoding)));
    // What was read from the file (a vCard property, a CSV column) keeps its Latin
    // spelling, set apart inside the Persian sentence.
    auto list = [&lines](const QString& heading, const QString& persianHeading, const auto& counts) {
        // Each key with its count becomes one line, e.g. "Dropped EMAIL: 3"; in Persian the key is
        // set apart as Latin text.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            lines << UserText::pick(
                QStringLiteral("%1 %2: %3").arg(heading, it.key()).arg(it.value()),
                persianHeading.arg(UserText::leftToRightPart(it.key()), UserText::persianNumber(it.value())));
    };
    if (UserText::persian()) {
        // "TEL;TYPE=CELL -> Fax": the property, then the column it went into.
        for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
            // The last " -> " splits the key, e.g. "TEL;TYPE=CELL -> Fax" into the property
            // "TEL;TYPE=CELL" and, skipping the four characters of the arrow, the column "Fax"
            // shown by its Persian caption.
            const qsizetype arrow = it.key().lastIndexOf(QStringLiteral(" -> "));
            lines << QStringLiteral("ویژگی %1 در ستون «%2» گذاشته شد: %3 بار")
                         .arg(UserText::leftToRightPart(it.key().left(arrow)),
                              persianColumnName(it.key().mid(arrow + 4)),
                              UserText::persianNumber(it.value()));
        }
    } else {
        // Only reached when the language is not Persian, so the Persian heading is left empty.
        list(QStringLiteral("Placed"), QString(), placed);
    }
    list(QStringLiteral("Dropped"), QStringLiteral("ویژگی %1 جایی نداشت و کنار گذاشته شد: %2 بار"), dropped);
    list(QStringLiteral("Skipped"), QStringLiteral("خوانده نشد: %1، %2 بار"), skipped);
    return lines;
}
