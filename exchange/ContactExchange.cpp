#include "exchange/ContactExchange.h"

#include "data/ContactColumns.h"
#include "exchange/ContactIdentity.h"
#include "exchange/CsvFormat.h"
#include "exchange/DirectoryIdentity.h"
#include "exchange/GroupDirectory.h"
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
    return UserText::leftToRightPart(QDir::toNativeSeparators(path));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(
            UserText::pick(QStringLiteral("Cannot read %1: %2"), QStringLiteral("پروندهٔ %1 خوانده نشد: %2"))
                .arg(shownFile(path), file.errorString()));
    return file.readAll();
}

// A column as a Persian sentence names it: its caption in Persian letters, without
// the stretching of the entry window's labels.
QString persianColumnName(const QString& column)
{
    const ContactColumn* known = ContactColumns::find(column);
    if (!known)
        return UserText::leftToRightPart(column);
    QString caption = known->caption;
    caption.replace(QChar(0x064A), QChar(0x06CC)).replace(QChar(0x0643), QChar(0x06A9)).remove(QChar(0x0640));
    return UserText::persianDigits(caption.simplified());
}

// A contact filed without a group in its file goes here unless told otherwise.
const QString NoGroupName = QStringLiteral("بدون گروه");
// Where a number without a column of its own goes, the first empty one.
QStringList freeNumberColumns()
{
    using namespace ContactColumns;
    return {name(Mobil), name(Company), name(Home), name(Fax)};
}

// The contacts of a database during an import, for the duplicate check: a
// contact is there already when one of the same identity is filed under the
// group the record names, or under any group when the record names none (a card
// back from a phone that kept no categories). A person filed in two groups is
// thus two contacts.
class KnownContacts
{
public:
    explicit KnownContacts(const Connection& db)
    {
        const QStringList columns = QStringList{ContactColumns::name(ContactColumns::Name),
                                                ContactColumns::name(ContactColumns::Pish)} +
                                    ContactColumns::telephoneNames();
        Statement contacts(db, QStringLiteral("SELECT Code, %1 FROM Phone").arg(columns.join(u',')));
        while (contacts.step()) {
            QHash<QString, QString> texts;
            for (int i = 0; i < columns.size(); ++i)
                texts.insert(columns[i], contacts.text(i + 1));
            add(contacts.value(0), ContactIdentity::of(texts));
        }
    }

    // Whether a contact of that identity is filed under `code`, or anywhere for a null code.
    bool contains(const QVariant& code, const QString& identity) const
    {
        return code.isNull() ? m_anywhere.contains(identity) : m_inGroup.contains(inGroup(code, identity));
    }

    void add(const QVariant& code, const QString& identity)
    {
        m_anywhere.insert(identity);
        m_inGroup.insert(inGroup(code, identity));
    }

private:
    static QString inGroup(const QVariant& code, const QString& identity)
    {
        return (code.isNull() ? QString() : QString::number(code.toLongLong())) + QLatin1Char('#') + identity;
    }

    QSet<QString> m_anywhere;
    QSet<QString> m_inGroup;
};

// Whether a record read from a file holds a name or a number, in a column of its
// own or as a telephone number without one; without either it is no contact.
bool hasNameOrNumber(const ContactRecord& record)
{
    const auto hasDigit = [](const QString& text) {
        const QList<uint> codePoints = text.toUcs4();
        return std::any_of(codePoints.cbegin(), codePoints.cend(),
                           [](uint c) { return Digits::valueOf(char32_t(c)) >= 0; });
    };
    if (!record.text(ContactColumns::name(ContactColumns::Name)).trimmed().isEmpty())
        return true;
    const QStringList numberColumns = ContactColumns::telephoneNames();
    if (std::any_of(numberColumns.cbegin(), numberColumns.cend(),
                    [&](const QString& column) { return hasDigit(record.text(column)); }))
        return true;
    return std::any_of(record.extras.cbegin(), record.extras.cend(), [&](const ContactRecord::Extra& extra) {
        return extra.kind == ContactRecord::Extra::Kind::Telephone && hasDigit(extra.value);
    });
}

// A NUL ends a text on a server and in the windows, though a file would keep
// it: each record holding one in what it would store is named by its line.
QStringList recordsWithNul(const QList<ContactRecord>& records)
{
    const QChar nul(0);
    QStringList problems;
    for (const ContactRecord& record : records) {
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
            continue;
        fields.sort();
        problems << UserText::pick(
            QStringLiteral("line %1: a NUL character in %2, which the directory cannot keep.")
                .arg(record.line)
                .arg(fields.join(QStringLiteral(", "))),
            QStringLiteral(
                "سطر %1: نویسهٔ NUL در %2، که دفتر تلفن نگه نمی‌دارد.")
                .arg(UserText::persianDigits(QString::number(record.line)))
                .arg(fields.join(QStringLiteral("، "))));
    }
    return ProblemList::firstOf(problems);
}

// The record's columns, with what has no column of its own put into an empty one
// where it fits; what was put where and what was left out is counted in summary.
QHash<QString, QString> placedTexts(const ContactRecord& record, ContactExchange::Summary& summary)
{
    QHash<QString, QString> texts = record.texts;
    const QString factory = ContactColumns::name(ContactColumns::Factory);
    using Kind = ContactRecord::Extra::Kind;
    for (const ContactRecord::Extra& extra : record.extras) {
        QString column;
        if (extra.kind == Kind::Telephone) {
            for (const QString& free : freeNumberColumns()) {
                if (texts.value(free).isEmpty()) {
                    column = free;
                    break;
                }
            }
        } else if (extra.kind == Kind::Organisation && texts.value(factory).isEmpty()) {
            column = factory;
        }
        if (column.isEmpty() || extra.value.isEmpty()) {
            ++summary.dropped[QuotedText::start(extra.label)];
        } else {
            texts.insert(column, extra.value);
            ++summary.placed[QuotedText::start(extra.label) + QStringLiteral(" -> ") + column];
        }
    }
    return texts;
}

ParsedContacts parsedFile(const QByteArray& bytes, ContactExchange::Format format)
{
    switch (format) {
    case ContactExchange::Format::VCard:
        return VCardFormat::read(bytes);
    case ContactExchange::Format::Csv:
        return CsvFormat::read(bytes);
    case ContactExchange::Format::Ldif:
        break;
    }
    return LdifFormat::read(bytes);
}

// The cards of every file in a folder, as if they were one file; each problem
// names its file, as each encoding does when the files differ.
ParsedContacts parsedFolder(const QString& folder)
{
    ParsedContacts result;
    QStringList encodings;
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.vcf"), QStringLiteral("*.vcard")},
                                            QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        const ParsedContacts parsed = VCardFormat::read(readFile(dir.filePath(name)));
        result.records += parsed.records;
        for (const QString& problem : parsed.problems)
            result.problems << name + QStringLiteral(": ") + problem;
        for (auto it = parsed.skipped.cbegin(); it != parsed.skipped.cend(); ++it)
            result.skipped[it.key()] += it.value();
        if (!encodings.contains(parsed.encoding))
            encodings << parsed.encoding;
    }
    result.problems = ProblemList::firstOf(result.problems);
    result.encoding = encodings.join(QStringLiteral(", "));
    return result;
}

// The columns of a contact as recordOf reads them, over Phone p.
QString recordColumns()
{
    return QStringLiteral("p.Code, p.Row, (SELECT g.Name FROM Grp g WHERE g.Code = p.Code ORDER BY g._rowid_ "
                          "LIMIT 1), p.%1")
        .arg(ContactRecord::textColumns().join(QStringLiteral(", p.")));
}

ContactRecord recordOf(const Statement& contact)
{
    static const QStringList texts = ContactRecord::textColumns();
    ContactRecord record;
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
    if (const QStringList refused = recordsWithNul(records); !refused.isEmpty())
        throw DatabaseError(refused.join(u'\n'));
    const QStringList texts = ContactRecord::textColumns();
    Summary summary;
    connection.beginWriting();
    try {
        GroupDirectory groups(connection);
        std::optional<KnownContacts> known;
        if (!options.allowDuplicates)
            known.emplace(connection);
        Statement insert(connection, QStringLiteral("INSERT INTO Phone (Code, %1) VALUES (?%2)")
                                         .arg(texts.join(QStringLiteral(", ")),
                                              QStringLiteral(", ?").repeated(texts.size())));
        constexpr int ProgressStep = 100;
        for (qsizetype done = 0; done < records.size(); ++done) {
            if (options.progress && done % ProgressStep == 0 &&
                !options.progress(int(done), int(records.size())))
                throw DatabaseError(UserText::pick(
                    QStringLiteral("the import was given up."),
                    QStringLiteral("آوردن نشانی‌ها کنار گذاشته شد.")));
            const ContactRecord& record = records[done];
            Summary counted;
            const QHash<QString, QString> placed = placedTexts(record, counted);
            // A group the record names but the database lacks is made here; its
            // contact cannot be there already, so it is stored.
            QVariant code = groups.codeFor(record);
            const QString identity = ContactIdentity::of(placed);
            if (known && known->contains(code, identity)) {
                ++summary.duplicatesSkipped;
                continue;
            }
            for (auto it = counted.placed.cbegin(); it != counted.placed.cend(); ++it)
                summary.placed[it.key()] += it.value();
            for (auto it = counted.dropped.cbegin(); it != counted.dropped.cend(); ++it)
                summary.dropped[it.key()] += it.value();

            if (code.isNull()) {
                summary.fallbackGroup = options.fallbackGroup.isEmpty() ? NoGroupName : options.fallbackGroup;
                code = groups.codeOfNamed(summary.fallbackGroup);
                ++summary.filedUnderFallback;
            }
            if (known)
                known->add(code, identity);
            insert.reset();
            insert.bind(1, code);
            for (qsizetype i = 0; i < texts.size(); ++i)
                insert.bind(int(i) + 2, placed.value(texts[i]));
            insert.step();
            ++summary.contactsAdded;
        }
        connection.execute(QStringLiteral("COMMIT"));
        summary.groupsCreated = groups.created();
        return summary;
    } catch (const DatabaseError&) {
        // Some failures end the transaction by themselves; then there is nothing to undo.
        if (connection.inTransaction())
            connection.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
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
    if (format == Format::Csv)
        written.write(CsvFormat::headerLines());
    // Each contact is written as it is read.
    int count = 0;
    eachContact(connection, [&](const ContactRecord& record) {
        written.write(format == Format::Csv     ? CsvFormat::rowOf(record)
                      : format == Format::VCard ? VCardFormat::cardOf(record, origin)
                                                : LdifFormat::entryOf(record));
        ++count;
    });
    written.finish();
    return count;
}

ContactExchange::Summary ContactExchange::importFile(const QString& database, const QString& file,
                                                     Format format, const ContactImportOptions& options)
{
    const ParsedContacts parsed = format == Format::VCard && QFileInfo(file).isDir()
                                      ? parsedFolder(file)
                                      : parsedFile(readFile(file), format);
    const QStringList problems = parsed.problems.isEmpty() ? recordsWithNul(parsed.records) : parsed.problems;
    if (!problems.isEmpty())
        throw DatabaseError(UserText::pick(QStringLiteral("%1 was not imported; nothing was added:\n%2"),
                                           QStringLiteral("پروندهٔ %1 آورده نشد و چیزی افزوده نشد:\n%2"))
                                .arg(shownFile(file), problems.join(u'\n')));
    if (parsed.records.isEmpty())
        throw DatabaseError(
            UserText::pick(QStringLiteral("%1 holds no contacts; there was nothing to import."),
                           QStringLiteral("در %1 هیچ مخاطبی نیست؛ چیزی برای آوردن نبود."))
                .arg(shownFile(file)));
    QList<ContactRecord> contacts;
    std::copy_if(parsed.records.cbegin(), parsed.records.cend(), std::back_inserter(contacts),
                 hasNameOrNumber);
    Summary summary = importRecords(database, contacts, options);
    summary.withoutNameOrNumber = int(parsed.records.size() - contacts.size());
    summary.encoding = parsed.encoding;
    for (auto it = parsed.skipped.cbegin(); it != parsed.skipped.cend(); ++it)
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
        throw DatabaseError(
            UserText::pick(
                QStringLiteral("Cannot import into %1; nothing was added: %2"),
                QStringLiteral(
                    "نشانی‌ها به %1 آورده نشد و چیزی افزوده نشد: %2"))
                .arg(shownFile(Connection::shownLocation(database)), error.text()));
    }
}

QStringList ContactExchange::Summary::lines() const
{
    QStringList lines{UserText::pick(
        QStringLiteral("%1 contacts added, %2 groups created.").arg(contactsAdded).arg(groupsCreated),
        QStringLiteral("%1 مخاطب افزوده شد، %2 گروه ساخته شد.")
            .arg(UserText::persianNumber(contactsAdded), UserText::persianNumber(groupsCreated)))};
    if (duplicatesSkipped > 0)
        lines << UserText::pick(
            QStringLiteral("%1 contacts skipped: the same name and numbers are stored already in the same "
                           "group (--allow-duplicates adds them).")
                .arg(duplicatesSkipped),
            QStringLiteral("%1 مخاطب کنار گذاشته شد: همین نام و شماره‌ها در همین گروه "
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
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            lines << UserText::pick(
                QStringLiteral("%1 %2: %3").arg(heading, it.key()).arg(it.value()),
                persianHeading.arg(UserText::leftToRightPart(it.key()), UserText::persianNumber(it.value())));
    };
    if (UserText::persian()) {
        // "TEL;TYPE=CELL -> Fax": the property, then the column it went into.
        for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
            const qsizetype arrow = it.key().lastIndexOf(QStringLiteral(" -> "));
            lines << QStringLiteral("ویژگی %1 در ستون «%2» گذاشته شد: %3 بار")
                         .arg(UserText::leftToRightPart(it.key().left(arrow)),
                              persianColumnName(it.key().mid(arrow + 4)),
                              UserText::persianNumber(it.value()));
        }
    } else {
        list(QStringLiteral("Placed"), QString(), placed);
    }
    list(QStringLiteral("Dropped"), QStringLiteral("ویژگی %1 جایی نداشت و کنار گذاشته شد: %2 بار"), dropped);
    list(QStringLiteral("Skipped"), QStringLiteral("خوانده نشد: %1، %2 بار"), skipped);
    return lines;
}
