#include "exchange/CsvFormat.h"

#include "exchange/ContactTable.h"
#include "exchange/CsvHeader.h"
#include "exchange/ProblemList.h"
#include "exchange/QuotedText.h"
#include "store/Conversions.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>

namespace {

const QByteArray ByteOrderMark = "\xEF\xBB\xBF";

QString quoted(const QString& field)
{
    static const QString needsQuotes = QStringLiteral(",\"\r\n");
    const bool plain =
        std::none_of(field.begin(), field.end(), [](QChar c) { return needsQuotes.contains(c); });
    if (plain && field.trimmed() == field)
        return field;
    return u'"' + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

struct CsvRow
{
    int line = 0;
    QStringList fields;
};

// Splits text into rows and fields by RFC 4180, noting every quoting fault.
class CsvSplitter
{
public:
    CsvSplitter(QStringList& problems, QChar separator) : m_problems(problems), m_separator(separator) {}

    QList<CsvRow> split(const QString& text)
    {
        QList<CsvRow> rows;
        CsvRow row{1, {QString()}};
        int line = 1;
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (c == u'"' && row.fields.last().isEmpty() && !m_afterQuote) {
                const int opened = line;
                if (!readQuoted(text, ++i, line, row.fields.last())) {
                    problem(opened, QStringLiteral("the quoted field begun on this line is never closed."));
                    return rows;
                }
                m_afterQuote = true;
                continue;
            }
            if (c == m_separator) {
                row.fields << QString();
                m_afterQuote = false;
            } else if (c == u'\r' || c == u'\n') {
                i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 1 : 0;
                rows << row;
                row = CsvRow{++line, {QString()}};
                m_afterQuote = false;
            } else if (m_afterQuote) {
                problem(line, QStringLiteral("text follows the closing quote of a field."));
                m_afterQuote = false;
                row.fields.last() += c;
            } else {
                if (c == u'"')
                    problem(line, QStringLiteral("a quote inside an unquoted field; quote the whole field."));
                row.fields.last() += c;
            }
            ++i;
        }
        if (row.fields.size() > 1 || !row.fields.constFirst().isEmpty() || m_afterQuote)
            rows << row;
        return rows;
    }

private:
    // Reads a quoted field from just after its opening quote up to and past
    // its closing quote; false when the text ends first.
    static bool readQuoted(const QString& text, qsizetype& i, int& line, QString& field)
    {
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                    continue;
                }
                ++i;
                return true;
            }
            if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n')))
                ++line;
            field += c;
        }
        return false;
    }

    void problem(int line, const QString& reason)
    {
        m_problems << QStringLiteral("line %1: %2").arg(line).arg(reason);
    }

    QStringList& m_problems;
    const QChar m_separator;
    bool m_afterQuote = false;
};

struct ByteFault
{
    int line = 0;
    uint value = 0; // the byte or UTF-16 unit
};

// Counts lines over bytes as CsvSplitter counts them in the text: LF, CRLF or CR.
class LineCounter
{
public:
    void step(uint unit, std::optional<uint> next)
    {
        if (unit == '\n' || (unit == '\r' && next != uint('\n')))
            ++m_line;
    }
    int line() const { return m_line; }

private:
    int m_line = 1;
};

bool isControl(uint unit)
{
    return unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r';
}

// The length of the UTF-8 sequence starting at `i`, or 0 when none starts there.
int utf8SequenceAt(const QByteArray& bytes, qsizetype i)
{
    const auto lead = uchar(bytes[i]);
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const auto follower = uchar(bytes[i + k]);
        if ((follower & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (follower & 0x3F);
    }
    return code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0 : length;
}

// Whether a byte that continues a UTF-8 sequence could, read as windows-1256, follow
// a letter in Persian text: a letter (پ چ ژ گ ک among them), a joiner, a blank or
// the punctuation that ends a word.
bool followsALetterIn1256(uchar byte)
{
    static const QList<bool> fitting = [] {
        QByteArray continuing;
        for (int value = 0x80; value <= 0xBF; ++value)
            continuing += char(value);
        const QString read = QStringDecoder("windows-1256")(continuing);
        const QString punctuation = QStringLiteral("\u200C\u200D\u060C\u061B\u061F\u00BB\u2026\u201D\u2019");
        QList<bool> fits;
        for (const QChar c : read)
            fits << (c.isLetter() || c.isMark() || c.isSpace() || punctuation.contains(c));
        return fits;
    }();
    return fitting.value(byte - 0x80);
}

// What the bytes are as UTF-8: how many characters take several bytes, how many
// of those windows-1256 could not give, and the first byte on each line that is
// no UTF-8 or no text at all.
struct Utf8Scan
{
    qsizetype multiByte = 0;
    qsizetype onlyUtf8 = 0;
    qsizetype invalid = 0;
    QList<ByteFault> invalidBytes;
    QList<ByteFault> controlBytes;

    explicit Utf8Scan(const QByteArray& bytes)
    {
        LineCounter lines;
        for (qsizetype i = 0; i < bytes.size();) {
            const auto byte = uchar(bytes[i]);
            if (isControl(byte) && (controlBytes.isEmpty() || controlBytes.last().line != lines.line()))
                controlBytes << ByteFault{lines.line(), byte};
            const int length = utf8SequenceAt(bytes, i);
            if (length == 0) {
                ++invalid;
                if (invalidBytes.isEmpty() || invalidBytes.last().line != lines.line())
                    invalidBytes << ByteFault{lines.line(), byte};
            }
            multiByte += length > 1 ? 1 : 0;
            for (int k = 1; k < length; ++k) {
                if (!followsALetterIn1256(uchar(bytes[i + k]))) {
                    ++onlyUtf8;
                    break;
                }
            }
            const qsizetype end = i + std::max(length, 1);
            for (; i < end; ++i)
                lines.step(uchar(bytes[i]),
                           i + 1 < bytes.size() ? std::optional<uint>(uchar(bytes[i + 1])) : std::nullopt);
        }
    }
};

// Without a byte-order mark, UTF-16 shows in the NUL bytes of its ASCII
// characters (the header's letters, separators, digits), all on one side.
std::optional<QStringConverter::Encoding> utf16WithoutMark(const QByteArray& bytes)
{
    const qsizetype sample = std::min<qsizetype>(bytes.size(), 1024) & ~qsizetype(1);
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < sample; ++i) {
        if (bytes[i] == 0)
            ++(i % 2 ? oddZeros : evenZeros);
    }
    if (sample == 0)
        return std::nullopt;
    if (oddZeros * 4 >= sample / 2 && evenZeros == 0)
        return QStringConverter::Utf16LE;
    if (evenZeros * 4 >= sample / 2 && oddZeros == 0)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// The lines holding a UTF-16 unit that is half a character or no text.
QList<ByteFault> utf16Faults(const QByteArray& bytes, bool littleEndian)
{
    const auto unitAt = [&](qsizetype i) -> uint {
        const auto first = uchar(bytes[i]);
        const auto second = uchar(bytes[i + 1]);
        return littleEndian ? first | (second << 8) : (first << 8) | second;
    };
    QList<ByteFault> faults;
    LineCounter lines;
    const qsizetype units = bytes.size() / 2;
    for (qsizetype u = 0; u < units; ++u) {
        const uint unit = unitAt(2 * u);
        const std::optional<uint> next =
            u + 1 < units ? std::optional<uint>(unitAt(2 * u + 2)) : std::nullopt;
        bool broken = isControl(unit);
        if (QChar::isHighSurrogate(unit)) {
            broken = !next || !QChar::isLowSurrogate(*next);
            u += broken ? 0 : 1;
        } else if (QChar::isLowSurrogate(unit)) {
            broken = true;
        }
        if (broken && (faults.isEmpty() || faults.last().line != lines.line()))
            faults << ByteFault{lines.line(), unit};
        lines.step(unit, next);
    }
    if (bytes.size() % 2 && (faults.isEmpty() || faults.last().line != lines.line()))
        faults << ByteFault{lines.line(), uchar(bytes.back())};
    return faults;
}

void reportFaults(const QList<ByteFault>& faults, const QString& reason, QStringList& problems)
{
    for (const ByteFault& fault : faults)
        problems << QStringLiteral("line %1: %2 (0x%3).")
                        .arg(fault.line)
                        .arg(reason)
                        .arg(fault.value, 2, 16, QLatin1Char('0'));
}

// The text of the file in the encoding it shows, or none when some of it
// fits no encoding; either way `result` learns the encoding.
std::optional<QString> decoded(const QByteArray& bytes, ParsedContacts& result)
{
    const int problemsBefore = int(result.problems.size());
    const auto utf16 = [&](QStringConverter::Encoding encoding,
                           qsizetype markSize) -> std::optional<QString> {
        const bool little = encoding == QStringConverter::Utf16LE;
        result.encoding = little ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
        const QByteArray content = bytes.mid(markSize);
        reportFaults(utf16Faults(content, little),
                     QStringLiteral("a broken character or one that is no text"), result.problems);
        if (result.problems.size() > problemsBefore)
            return std::nullopt;
        return QStringDecoder(encoding, QStringDecoder::Flag::ConvertInitialBom)(content);
    };
    if (bytes.startsWith("\xFF\xFE"))
        return utf16(QStringConverter::Utf16LE, 2);
    if (bytes.startsWith("\xFE\xFF"))
        return utf16(QStringConverter::Utf16BE, 2);
    if (const auto encoding = utf16WithoutMark(bytes))
        return utf16(*encoding, 0);

    const bool marked = bytes.startsWith(ByteOrderMark);
    const QByteArray content = marked ? bytes.mid(ByteOrderMark.size()) : bytes;
    const Utf8Scan scan(content);
    // A stray byte in text that is otherwise UTF-8 is a fault, not a sign of windows-1256;
    // so are any number of them beside a character that windows-1256 text would not hold
    // but damaged UTF-8 does.
    const bool utf8 = marked || scan.invalid == 0 || scan.multiByte > scan.invalid || scan.onlyUtf8 > 0;
    result.encoding = utf8 ? (marked ? QStringLiteral("UTF-8 with BOM") : QStringLiteral("UTF-8"))
                           : QStringLiteral("windows-1256");
    if (utf8)
        reportFaults(scan.invalidBytes,
                     QStringLiteral("a byte that is not UTF-8, as the rest of the file is"), result.problems);
    reportFaults(scan.controlBytes, QStringLiteral("a control byte that is no text in any encoding"),
                 result.problems);
    if (result.problems.size() > problemsBefore)
        return std::nullopt;
    if (utf8)
        return QString::fromUtf8(content);
    // The code page has no Persian yeh: Windows saves ی as its Arabic yeh.
    return QString(QStringDecoder("windows-1256")(content)).replace(QChar(0x064A), QChar(0x06CC));
}

// The separator the header row uses most outside quotes: ',', ';' or a tab.
QChar separatorOf(const QString& text)
{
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
    QStringList values;
    for (const QString& value : cell.split(QStringLiteral(" ::: ")))
        if (!value.trimmed().isEmpty())
            values << value.trimmed();
    return values;
}

QString withoutStar(const QString& type)
{
    return type.startsWith(u'*') ? type.mid(1).trimmed() : type;
}

// Labels Google gives every contact, which are no group.
bool isSystemLabel(const QString& label)
{
    return label.compare(QStringLiteral("* myContacts"), Qt::CaseInsensitive) == 0 ||
           label.compare(QStringLiteral("* starred"), Qt::CaseInsensitive) == 0;
}

// Outlook writes these where a field was never filled in.
bool isPlaceholder(const QString& value)
{
    return value == u"0/0/00" || value == u"Unspecified";
}

using Extra = ContactRecord::Extra;
using Role = CsvHeader::Role;

// One contact of another program's file, gathered column by column.
struct ForeignContact
{
    struct Telephone
    {
        CsvHeader::PhoneKind kind;
        QString label;
        QString value;
    };
    struct Address
    {
        int rank = 0;
        QStringList streets;
        QString city;
        QString postalCode;
        QList<Extra> asExtras;
    };

    QString displayName;
    QStringList nameParts{QString(), QString(), QString()};
    QString organisation;
    QList<Telephone> telephones;
    QMap<QString, Address> addresses;
};

void takeLabels(const QString& header, const QString& cell, ContactRecord& record)
{
    // Outlook separates its categories with ';', Google its labels with " ::: ".
    QStringList labels = multipleValues(cell);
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
    if (!record.texts.contains(nameColumn)) {
        QStringList parts = contact.nameParts;
        parts.removeAll(QString());
        const QString name = !contact.displayName.isEmpty() ? contact.displayName
                             : !parts.isEmpty()             ? parts.join(u' ')
                                                            : contact.organisation;
        if (!name.isEmpty())
            record.texts[nameColumn] = name;
    }
    for (const ForeignContact::Telephone& telephone : contact.telephones) {
        const QString column = CsvHeader::columnOf(telephone.kind);
        if (!column.isEmpty() && record.text(column).isEmpty())
            record.texts[column] = telephone.value;
        else
            record.extras << Extra{Extra::Kind::Telephone, telephone.label, telephone.value};
    }
    // The first address given becomes the contact's; the others are reported.
    const ForeignContact::Address* chosen = nullptr;
    for (const ForeignContact::Address& address : contact.addresses)
        if (!chosen || address.rank < chosen->rank)
            chosen = &address;
    for (const ForeignContact::Address& address : contact.addresses) {
        if (&address != chosen) {
            record.extras << address.asExtras;
            continue;
        }
        putStreets(address.streets, record);
        if (!address.city.isEmpty())
            record.texts[ContactColumns::name(ContactColumns::City)] = address.city;
        if (!address.postalCode.isEmpty())
            record.texts[ContactColumns::name(ContactColumns::Postcod)] = address.postalCode;
    }
}

ContactRecord contactFrom(const CsvRow& row, const CsvHeader& header, ParsedContacts& result)
{
    ContactRecord record;
    record.line = row.line;
    ForeignContact contact;
    const QList<CsvHeader::Column>& columns = header.columns();
    QHash<int, QString> phoneTypes;
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].role == Role::PhoneType)
            phoneTypes.insert(columns[i].number, row.fields.value(i));

    for (qsizetype i = 0; i < columns.size(); ++i) {
        const CsvHeader::Column& column = columns[i];
        // Our own files are taken exactly; other programs pad and fill in.
        QString value = row.fields.value(i);
        if (!header.isOwn())
            value = isPlaceholder(value.trimmed()) ? QString() : value.trimmed();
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
            try {
                record.groupCode = StrToInt(value.trimmed());
            } catch (const ConversionError&) {
                result.problems << QStringLiteral("line %1: the group code '%2' is not a whole number.")
                                       .arg(row.line)
                                       .arg(QuotedText::start(value));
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
            ++result.skipped[column.header];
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
void checkRepeats(const CsvHeader& header, int line, QStringList& problems)
{
    QStringList seen;
    for (const CsvHeader::Column& column : header.columns()) {
        if (column.role != Role::Own && column.role != Role::GroupName && column.role != Role::GroupCode)
            continue;
        const QString key = column.header.toLower();
        if (seen.contains(key))
            problems << QStringLiteral("line %1: column %2 appears twice.")
                            .arg(line)
                            .arg(QuotedText::start(column.header));
        seen << key;
    }
}

} // namespace

QByteArray CsvFormat::write(const QList<ContactRecord>& records)
{
    QStringList lines{ContactTable::header().join(u',')};
    for (const ContactRecord& record : records) {
        QStringList fields;
        for (const QString& cell : ContactTable::cellsOf(record))
            fields << quoted(cell);
        lines << fields.join(u',');
    }
    return ByteOrderMark + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

ParsedContacts CsvFormat::read(const QByteArray& bytes)
{
    ParsedContacts result;
    const std::optional<QString> text = decoded(bytes, result);
    QList<CsvRow> rows;
    if (text)
        rows = CsvSplitter(result.problems, separatorOf(*text)).split(*text);
    if (!rows.isEmpty()) {
        const CsvRow headerRow = rows.takeFirst();
        const CsvHeader header(headerRow.fields);
        checkRepeats(header, headerRow.line, result.problems);
        if (!header.hasNameOrNumber()) {
            result.problems << QStringLiteral("line %1: no column holds a name or a telephone number; the "
                                              "header row names %2.")
                                   .arg(headerRow.line)
                                   .arg(QuotedText::start(headerRow.fields.join(QStringLiteral(", "))));
            rows.clear();
        }
        for (const CsvRow& row : rows) {
            // Spreadsheet programs add empty lines and rows of empty cells, and
            // drop empty cells at the end of a row.
            const auto filled = [](const QString& f) { return !f.trimmed().isEmpty(); };
            if (std::none_of(row.fields.begin(), row.fields.end(), filled))
                continue;
            if (std::any_of(row.fields.begin() + std::min(row.fields.size(), header.columns().size()),
                            row.fields.end(), filled)) {
                result.problems << QStringLiteral("line %1: %2 fields where the header row has %3.")
                                       .arg(row.line)
                                       .arg(row.fields.size())
                                       .arg(header.columns().size());
                continue;
            }
            result.records << contactFrom(row, header, result);
        }
    }
    if (text && result.records.isEmpty() && result.problems.isEmpty())
        result.problems << QStringLiteral("line 1: the file holds no contacts.");
    result.problems = ProblemList::firstOf(result.problems);
    return result;
}
