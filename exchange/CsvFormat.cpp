/*
 * Writes contacts as CSV and reads CSV from this program or from other programs into contact
 * records. Writing emits a byte order mark, the header row, then one quoted row per record, every
 * line ending in CRLF. Reading decodes the device piece by piece in its detected encoding and
 * feeds each piece to a CsvSplitter, which hands complete rows to takeRow. The first row becomes
 * the CsvHeader. Each later row is checked and turned by contactFrom into a record for the sink at
 * once. A byte that fits no encoding stops all splitting, and only those byte problems are
 * reported.
 */
#include "exchange/CsvFormat.h"

#include "exchange/ContactTable.h"
#include "exchange/CsvHeader.h"
#include "exchange/LinePieces.h"
#include "exchange/ProblemList.h"
#include "exchange/QuotedText.h"
#include "exchange/TextEncoding.h"
#include "store/Conversions.h"
#include "store/UserText.h"

#include <QMap>
#include <QRegularExpression>
#include <functional>
#include <optional>

namespace {

// The UTF-8 byte order mark, written ahead of the header row.
const QByteArray ByteOrderMark = "\xEF\xBB\xBF";

// A field stays bare only when it holds no comma, quote, CR or LF and has no leading or trailing
// whitespace. Otherwise it is quoted, with each inner quote doubled, so a"b is written as "a""b".
QString quoted(const QString& field)
{
    static const QString needsQuotes = QStringLiteral(",\"\r\n");
    const bool plain =
        std::none_of(field.begin(), field.end(), [](QChar c) { return needsQuotes.contains(c); });
    if (plain && field.trimmed() == field)
        return field;
    return u'"' + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

// The line is where the row begins, which may be earlier than its end when a quoted field spans
// lines.
struct CsvRow
{
    int line = 0;
    QStringList fields;
};

// Splits text into rows and fields by RFC 4180, noting every quoting fault. The
// text comes a piece of whole lines at a time; a quoted field may run on from
// one piece into the next, and each row is handed on once it is complete.
class CsvSplitter
{
public:
    CsvSplitter(ProblemList& problems, QChar separator, std::function<void(const CsvRow&)> rowDone)
        : m_problems(problems), m_separator(separator), m_rowDone(std::move(rowDone))
    {
    }

    void take(const QString& text)
    {
        qsizetype i = 0;
        // A quoted field left open by the last piece is read on first. If this piece ends before
        // the field closes, the whole piece belongs to it.
        if (m_quotedSince && !readQuoted(text, i))
            return;
        while (i < text.size()) {
            const QChar c = text[i];
            // A quote opens a quoted field only at the start of a field, before any text and not
            // right after a closing quote.
            if (c == u'"' && m_row.fields.last().isEmpty() && !m_afterQuote) {
                m_quotedSince = m_line;
                // The ++i skips the opening quote. A false result means the piece ran out inside
                // the quotes, and m_quotedSince stays set for the next piece.
                if (!readQuoted(text, ++i))
                    return;
                // readQuoted has already moved i past the closing quote, so the ++i below is
                // skipped.
                continue;
            }
            if (c == m_separator) {
                m_row.fields << QString();
                m_afterQuote = false;
            } else if (c == u'\r' || c == u'\n') {
                // CRLF ends a row once, and a lone CR or LF ends it too.
                i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 1 : 0;
                // The finished row is handed on and replaced by one beginning on the next line.
                // Every row starts with one empty field, so fields.last() always exists.
                m_rowDone(std::exchange(m_row, CsvRow{++m_line, {QString()}}));
                m_afterQuote = false;
            } else if (m_afterQuote) {
                // Text after a closing quote is reported but still kept in the field.
                problem(
                    m_line,
                    UserText::pick(
                        QStringLiteral("text follows the closing quote of a field."),
                        QStringLiteral(
                            "پس از نشانهٔ پایان نقل‌قول خانه متنی آمده "
                            "است.")));
                m_afterQuote = false;
                m_row.fields.last() += c;
            } else {
                // A stray quote inside an unquoted field is reported and kept as text.
                if (c == u'"')
                    problem(
                        m_line,
                        UserText::pick(
                            QStringLiteral("a quote inside an unquoted field; quote the whole field."),
                            QStringLiteral("نشانهٔ نقل‌قول در میان خانه‌ای بی "
                                           "نقل‌قول؛ "
                                           "همهٔ "
                                           "خانه را در نقل‌قول بگذارید.")));
                m_row.fields.last() += c;
            }
            ++i;
        }
    }

    // The end of the text: its last row, or the quoted field that never closed.
    void finish()
    {
        // When a quoted field never closes, only its problem is reported, and the partial row is
        // never handed on.
        if (m_quotedSince) {
            problem(
                *m_quotedSince,
                UserText::pick(
                    QStringLiteral("the quoted field begun on this line is never closed."),
                    QStringLiteral(
                        "نقل‌قول خانه‌ای که در این سطر آغاز شده هرگز "
                        "بسته "
                        "نمی‌شود.")));
            return;
        }
        // The last row is handed on when it has no line break after it. The lone empty field left
        // after a final line break is not a row. m_afterQuote still lets a row consisting only of
        // "" through.
        if (m_row.fields.size() > 1 || !m_row.fields.constFirst().isEmpty() || m_afterQuote)
            m_rowDone(m_row);
    }

private:
    // Reads a quoted field from just after its opening quote, or where the
    // last piece left it, up to and past its closing quote; false when the
    // text ends first.
    bool readQuoted(const QString& text, qsizetype& i)
    {
        // The field is read into the row's last field.
        QString& field = m_row.fields.last();
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'"') {
                // A doubled quote stands for one quote inside the field.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                    continue;
                }
                ++i;
                m_quotedSince.reset();
                // After the closing quote, only a separator or a line end is expected.
                m_afterQuote = true;
                return true;
            }
            // Line breaks inside the field advance m_line, so later rows keep their true line
            // numbers. CRLF is counted once, at its LF.
            if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n')))
                ++m_line;
            field += c;
        }
        return false;
    }

    void problem(int line, const QString& reason) { m_problems.add(ProblemList::atLine(line, reason)); }

    ProblemList& m_problems;
    const QChar m_separator;
    const std::function<void(const CsvRow&)> m_rowDone;
    // m_row.line is the line the row began on, while m_line is the line being read.
    CsvRow m_row{1, {QString()}};
    int m_line = 1;
    bool m_afterQuote = false;
    std::optional<int> m_quotedSince; // the line a quoted field still open began on
};

// The separator the header row uses most outside quotes: ',', ';' or a tab.
QChar separatorOf(const QString& text)
{
    // Only the first line is counted, outside quotes. max_element picks the first of equal counts,
    // so a line with none of the candidates gives ','. For example, "Name;Mobile;Home" gives ';'.
    const QString candidates = QStringLiteral(",;\t");
    QList<int> counts(candidates.size());
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\r' || c == u'\n'))
            break;
        else if (!quoted && candidates.contains(c))
            ++counts[candidates.indexOf(c)];
    }
    return candidates[std::max_element(counts.begin(), counts.end()) - counts.begin()];
}

// Google joins several values of one field with " ::: ".
QStringList multipleValues(const QString& cell)
{
    // Blank values are dropped and the others are trimmed, so an empty cell gives an empty list.
    QStringList values;
    for (const QString& value : cell.split(QStringLiteral(" ::: ")))
        if (!value.trimmed().isEmpty())
            values << value.trimmed();
    return values;
}

QString withoutStar(const QString& type)
{
    // For example, "*Mobile" gives "Mobile". A type without the star is returned untrimmed.
    return type.startsWith(u'*') ? type.mid(1).trimmed() : type;
}

// Labels Google gives every contact, which are no group.
bool isSystemLabel(const QString& label)
{
    // The comparison ignores case. Callers pass the label already trimmed.
    return label.compare(QStringLiteral("* myContacts"), Qt::CaseInsensitive) == 0 ||
           label.compare(QStringLiteral("* starred"), Qt::CaseInsensitive) == 0;
}

// Outlook writes these where a field was never filled in.
bool isPlaceholder(const QString& value)
{
    // Such values are read as empty cells, and only in files of other programs.
    return value == u"0/0/00" || value == u"Unspecified";
}

using Extra = ContactRecord::Extra;
using Role = CsvHeader::Role;

// One contact of another program's file, gathered column by column.
struct ForeignContact
{
    // The kind chooses the number's column, and the label names it if it is reported as an extra.
    struct Telephone
    {
        CsvHeader::PhoneKind kind;
        QString label;
        QString value;
    };
    // Rank decides which address becomes the contact's. asExtras keeps each filled column, so an
    // address that is not chosen can be reported column by column.
    struct Address
    {
        int rank = 0;
        QStringList streets;
        QString city;
        QString postalCode;
        QList<Extra> asExtras;
    };

    QString displayName;
    // Given, middle and family name, in the order of the roles that index them in contactFrom.
    QStringList nameParts{QString(), QString(), QString()};
    QString organisation;
    QList<Telephone> telephones;
    QMap<QString, Address> addresses;
};

// The first label that is not a system label becomes the group. Each later one is kept as an Other
// extra under the column's header.
void takeLabels(const QString& header, const QString& cell, ContactRecord& record)
{
    // Outlook separates its categories with ';', Google its labels with " ::: ".
    QStringList labels = multipleValues(cell);
    // Categories is split on ';' alone. Its parts are trimmed only when they are used, and empty
    // parts are skipped.
    if (header.compare(QStringLiteral("Categories"), Qt::CaseInsensitive) == 0)
        labels = cell.split(u';', Qt::SkipEmptyParts);
    for (const QString& label : labels) {
        if (isSystemLabel(label.trimmed()))
            continue;
        if (record.groupName.isEmpty())
            record.groupName = label.trimmed();
        else
            record.extras << Extra{Extra::Kind::Other, header, label.trimmed()};
    }
}

// Street lines of several columns, or several lines of one cell, fill Ad1 to
// Ad3; what Ad3 cannot hold on its own is joined onto it.
void putStreets(const QStringList& cells, ContactRecord& record)
{
    // CRLF is tried before a lone CR, so one break never yields an empty line. Blank lines are
    // dropped in any case.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& cell : cells)
        for (const QString& line : cell.split(lineBreak))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
    record.setStreetLines(lines);
}

void finish(ForeignContact& contact, ContactRecord& record)
{
    const QString nameColumn = ContactColumns::name(ContactColumns::Name);
    // A Name column in the file wins. Otherwise the display name is used, then the name parts
    // joined with spaces, then the organisation.
    if (!record.texts.contains(nameColumn)) {
        QStringList parts = contact.nameParts;
        parts.removeAll(QString());
        const QString name = !contact.displayName.isEmpty() ? contact.displayName
                             : !parts.isEmpty()             ? parts.join(u' ')
                                                            : contact.organisation;
        if (!name.isEmpty())
            record.texts[nameColumn] = name;
    }
    // A number goes into its kind's column while that column is still empty, so the first number
    // of a kind wins. A number whose kind has no column, or whose column is taken, becomes a
    // Telephone extra.
    for (const ForeignContact::Telephone& telephone : contact.telephones) {
        const QString column = CsvHeader::columnOf(telephone.kind);
        if (!column.isEmpty() && record.text(column).isEmpty())
            record.texts[column] = telephone.value;
        else
            record.extras << Extra{Extra::Kind::Telephone, telephone.label, telephone.value};
    }
    // The first address given becomes the contact's; the others are reported.
    const ForeignContact::Address* chosen = nullptr;
    // The lowest rank is chosen, and among equal ranks the first in key order.
    for (const ForeignContact::Address& address : contact.addresses)
        if (!chosen || address.rank < chosen->rank)
            chosen = &address;
    for (const ForeignContact::Address& address : contact.addresses) {
        if (&address != chosen) {
            record.extras << address.asExtras;
            continue;
        }
        putStreets(address.streets, record);
        // An empty city or postal code leaves that column as it was.
        if (!address.city.isEmpty())
            record.texts[ContactColumns::name(ContactColumns::City)] = address.city;
        if (!address.postalCode.isEmpty())
            record.texts[ContactColumns::name(ContactColumns::Postcod)] = address.postalCode;
    }
}

ContactRecord contactFrom(const CsvRow& row, const CsvHeader& header, ProblemList& problems,
                          QHash<QString, int>& skipped)
{
    ContactRecord record;
    record.line = row.line;
    ForeignContact contact;
    const QList<CsvHeader::Column>& columns = header.columns();
    // Phone types are gathered first, keyed by their column number, because a type column may come
    // after its value column.
    QHash<int, QString> phoneTypes;
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].role == Role::PhoneType)
            phoneTypes.insert(columns[i].number, row.fields.value(i));

    for (qsizetype i = 0; i < columns.size(); ++i) {
        const CsvHeader::Column& column = columns[i];
        // Our own files are taken exactly; other programs pad and fill in.
        QString value = row.fields.value(i);
        // Values from this program's own files are kept untrimmed.
        if (!header.isOwn())
            value = isPlaceholder(value.trimmed()) ? QString() : value.trimmed();
        // Empty cells are skipped except in Own and GroupName columns. Own files therefore set
        // every text column, even empty, and finish then leaves their Name alone.
        if (value.isEmpty() && column.role != Role::Own && column.role != Role::GroupName)
            continue;
        switch (column.role) {
        case Role::Own:
            record.texts[column.ownColumn] = value;
            break;
        case Role::GroupName:
            record.groupName = value;
            break;
        case Role::GroupCode:
            // A group code that is not a whole number is reported, and the record is still read
            // without a code.
            try {
                record.groupCode = StrToInt(value.trimmed());
            } catch (const ConversionError&) {
                problems.add(
                    ProblemList::atLine(row.line, ProblemList::notWholeGroupCode(QuotedText::start(value))));
            }
            break;
        case Role::DisplayName:
            if (contact.displayName.isEmpty())
                contact.displayName = value;
            break;
        case Role::GivenName:
        case Role::MiddleName:
        case Role::FamilyName:
            contact.nameParts[int(column.role) - int(Role::GivenName)] = value;
            break;
        case Role::Organisation:
            if (contact.organisation.isEmpty())
                contact.organisation = value;
            // The organisation serves both as a name fallback and as an extra, which the import
            // may put into Factory.
            record.extras << Extra{Extra::Kind::Organisation, column.header, value};
            break;
        case Role::Labels:
            takeLabels(column.header, value, record);
            break;
        case Role::Telephone:
            contact.telephones << ForeignContact::Telephone{column.kind, column.header, value};
            break;
        case Role::PhoneValue: {
            const QStringList types = multipleValues(phoneTypes.value(column.number));
            const QStringList numbers = multipleValues(value);
            for (qsizetype n = 0; n < numbers.size(); ++n) {
                // The nth number takes the nth type, or the last type when there are fewer types.
                // For example, types "Mobile ::: Work" with three numbers give the third number
                // "Work". With no type at all, the column header is the label.
                const QString type = types.isEmpty() ? QString() : types.value(n, types.last());
                contact.telephones << ForeignContact::Telephone{
                    CsvHeader::kindOfType(type), type.isEmpty() ? column.header : withoutStar(type),
                    numbers[n]};
            }
            break;
        }
        case Role::Street:
        case Role::City:
        case Role::PostalCode: {
            // The first column of an address creates its entry, and each later column sets the
            // rank again.
            ForeignContact::Address& address = contact.addresses[column.address];
            address.rank = column.addressRank;
            address.asExtras << Extra{Extra::Kind::Other, column.header, value};
            if (column.role == Role::Street)
                address.streets << value;
            else
                (column.role == Role::City ? address.city : address.postalCode) = value;
            break;
        }
        case Role::Bookkeeping:
            // Bookkeeping columns are only counted by header, never kept.
            ++skipped[column.header];
            break;
        case Role::Other:
            record.extras << Extra{Extra::Kind::Other, column.header, value};
            break;
        case Role::RowNumber: // given anew by the receiving store
        case Role::PhoneType: // read with its value
        case Role::Blank:
            break;
        }
    }
    finish(contact, record);
    return record;
}

// Our own columns may appear once each; anything else may repeat.
void checkRepeats(const CsvHeader& header, int line, ProblemList& problems)
{
    // Header names are compared without regard to case. Every repeat after the first is reported.
    QStringList seen;
    for (const CsvHeader::Column& column : header.columns()) {
        if (column.role != Role::Own && column.role != Role::GroupName && column.role != Role::GroupCode)
            continue;
        const QString key = column.header.toLower();
        if (seen.contains(key))
            problems.add(
                ProblemList::atLine(line, UserText::pick(QStringLiteral("column %1 appears twice."),
                                                         QStringLiteral("ستون «%1» دو بار آمده است."))
                                              .arg(QuotedText::start(column.header))));
        seen << key;
    }
}

} // namespace

QByteArray CsvFormat::write(const QList<ContactRecord>& records)
{
    QByteArray bytes = headerLines();
    for (const ContactRecord& record : records)
        bytes += rowOf(record);
    return bytes;
}

QByteArray CsvFormat::headerLines()
{
    // The header names are joined bare, without going through quoted.
    return ByteOrderMark + (ContactTable::header().join(u',') + QStringLiteral("\r\n")).toUtf8();
}

QByteArray CsvFormat::rowOf(const ContactRecord& record)
{
    QStringList fields;
    for (const QString& cell : ContactTable::cellsOf(record))
        fields << quoted(cell);
    return (fields.join(u',') + QStringLiteral("\r\n")).toUtf8();
}

ParsedContacts CsvFormat::read(const QByteArray& bytes)
{
    // Reads a whole file in memory through the streaming read, collecting its records.
    return readEveryRecord(bytes,
                           [](QIODevice& device, const RecordSink& sink) { return read(device, sink); });
}

ParsedContacts CsvFormat::read(QIODevice& device, const RecordSink& sink)
{
    ParsedContacts result;
    // The encoding is taken from the device, and the pieces end at any kind of line end.
    LinePieces pieces(device, TextEncoding::of(device), LinePieces::LineEnds::AnyOf);
    result.encoding = pieces.encoding().name();
    // A byte that fits no encoding rejects the file alone: what was read before it
    // is of no account, and nothing after it is read as text.
    ProblemList byteProblems;
    ProblemList problems;
    std::optional<CsvHeader> header;
    bool headerNamesNothing = false;
    int contacts = 0;
    // takeRow shares header, headerNamesNothing, contacts and problems with the loop below. It
    // runs once for each complete row.
    const auto takeRow = [&](const CsvRow& row) {
        if (!header) {
            header.emplace(row.fields);
            checkRepeats(*header, row.line, problems);
            // A header with no name or number column is reported, and every later row is then
            // ignored.
            if (!header->hasNameOrNumber()) {
                headerNamesNothing = true;
                const QString named = QuotedText::start(row.fields.join(QStringLiteral(", ")));
                problems.add(ProblemList::atLine(
                    row.line,
                    UserText::pick(
                        QStringLiteral("no column holds a name or a telephone number; the header row "
                                       "names %1.")
                            .arg(named),
                        QStringLiteral("هیچ ستونی نام یا شمارهٔ تلفن ندارد؛ سطر "
                                       "سرستون‌ها "
                                       "این‌ها "
                                       "را نام "
                                       "می‌برد: %1.")
                            .arg(UserText::leftToRightPart(named)))));
            }
            return;
        }
        if (headerNamesNothing)
            return;
        // Spreadsheet programs add empty lines and rows of empty cells, and
        // drop empty cells at the end of a row.
        const auto filled = [](const QString& f) { return !f.trimmed().isEmpty(); };
        // Rows of blank cells are skipped without a problem.
        if (std::none_of(row.fields.begin(), row.fields.end(), filled))
            return;
        const qsizetype columns = header->columns().size();
        // Missing cells at the end read as empty, and only surplus cells that hold text count as a
        // fault. For example, with a 5-column header, 7 fields whose last two are blank are
        // accepted. A filled seventh field is reported and its row dropped.
        if (std::any_of(row.fields.begin() + std::min(row.fields.size(), columns), row.fields.end(),
                        filled)) {
            problems.add(ProblemList::atLine(
                row.line,
                UserText::pick(
                    QStringLiteral("%1 fields where the header row has %2.")
                        .arg(row.fields.size())
                        .arg(columns),
                    QStringLiteral(
                        "%1 خانه، جایی که سطر سرستون‌ها %2 خانه دارد.")
                        .arg(UserText::persianNumber(row.fields.size()), UserText::persianNumber(columns)))));
            return;
        }
        ++contacts;
        sink(contactFrom(row, *header, problems, result.skipped));
    };
    std::optional<CsvSplitter> splitter;
    // Once a byte problem is found, later pieces are still decoded, so their byte problems add up,
    // but none of them is split.
    while (const std::optional<LinePieces::Piece> piece = pieces.next()) {
        const std::optional<QString> text =
            pieces.encoding().decode(piece->bytes, piece->firstLine, byteProblems);
        if (!text || !byteProblems.isEmpty())
            continue;
        // The separator is chosen from the first decoded piece and holds for the whole file.
        if (!splitter)
            splitter.emplace(problems, separatorOf(*text), takeRow);
        splitter->take(*text);
    }
    // Records the sink already received stay received. The result tells only the byte problems,
    // and its records list stays empty.
    if (!byteProblems.isEmpty()) {
        result.problems = byteProblems.lines();
        return result;
    }
    // Without a splitter, no piece was decoded and there is nothing to finish.
    if (splitter)
        splitter->finish();
    if (contacts == 0 && problems.isEmpty())
        problems.add(ProblemList::atLine(1, ProblemList::noContacts()));
    result.problems = problems.lines();
    return result;
}
