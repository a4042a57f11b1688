/*
 * Writes contact records as LDIF entries and reads them back as a stream. Writing builds each line
 * with attributeLine, which picks plain or base64 form and folds at 76 bytes. Reading splits the
 * device's bytes into lines, joins continuation lines, drops comments and hands each logical line
 * to EntryReader. EntryReader decodes the value and gathers attributes until a blank line or the
 * end, then maps them onto a ContactRecord and passes it to the sink.
 */
#include "exchange/LdifFormat.h"

#include "exchange/LinePieces.h"
#include "exchange/ProblemList.h"
#include "exchange/QuotedText.h"
#include "store/UserText.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>

namespace {

// No folded line, counting a continuation's leading space, is longer than this.
constexpr int MaxLineLength = 76;
// The program's own attributes, written with this casing and compared in lower case when read.
const QString PrefixAttribute = QStringLiteral("phonebookPrefix");
const QString GroupCodeAttribute = QStringLiteral("phonebookGroupCode");
// The key in skipped under which groupOfNames entries are counted.
const QString MailingListLabel = QStringLiteral("mailing list (groupOfNames)");

// The attributes that carry a column, in the order written.
const QList<std::pair<QString, ContactColumns::Id>>& columnAttributes()
{
    using namespace ContactColumns;
    // Reading uses this list too, in lower case, so an attribute added here is both written and
    // read into its column; telephoneNumber carries Company.
    static const QList<std::pair<QString, Id>> attributes{{QStringLiteral("cn"), Name},
                                                          {QStringLiteral("telephoneNumber"), Company},
                                                          {QStringLiteral("homePhone"), Home},
                                                          {QStringLiteral("mobile"), Mobil},
                                                          {QStringLiteral("facsimileTelephoneNumber"), Fax},
                                                          {QStringLiteral("l"), City},
                                                          {QStringLiteral("postalCode"), Postcod},
                                                          {PrefixAttribute, Pish}};
    return attributes;
}

// RFC 2849's SAFE-STRING: ASCII without NUL, CR and LF, not starting with a
// blank, ':' or '<', and (so that nothing is lost) not ending with a blank.
bool isSafe(const QString& value)
{
    // An empty value is written plain, as "attr: ".
    if (value.isEmpty())
        return true;
    if (value.front() == u' ' || value.front() == u':' || value.front() == u'<' || value.back() == u' ')
        return false;
    return std::none_of(value.begin(), value.end(), [](QChar c) {
        // Any non-ASCII character makes the value unsafe, so it goes out as base64 UTF-8.
        return c.unicode() == 0 || c == u'\r' || c == u'\n' || c.unicode() > 0x7F;
    });
}

QByteArray folded(const QByteArray& line)
{
    // A 200-byte line becomes lines of 76, 76 and 50 bytes: the first 76 bytes, then 75 bytes per
    // continuation after its leading space.
    QByteArray result = line.left(MaxLineLength);
    for (qsizetype start = MaxLineLength; start < line.size(); start += MaxLineLength - 1)
        result += "\n " + line.mid(start, MaxLineLength - 1);
    return result + '\n';
}

QByteArray attributeLine(const QString& attribute, const QString& value)
{
    if (isSafe(value))
        return folded((attribute + QStringLiteral(": ") + value).toLatin1());
    // Unsafe values, including any with a line break or a non-ASCII letter, go out as "attr:: "
    // followed by the base64 of their UTF-8.
    return folded(attribute.toLatin1() + ":: " + value.toUtf8().toBase64());
}

// A distinguished name's value with the characters RFC 4514 reserves escaped.
QString dnValue(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // "Smith, J" gives "Smith\, J"; a leading space or '#' and a trailing space are escaped as
        // well.
        if (QStringLiteral(",+\"\\<>;=").contains(c) || (i == 0 && (c == u' ' || c == u'#')) ||
            (i == text.size() - 1 && c == u' '))
            result += u'\\';
        result += c;
    }
    return result;
}

struct Attribute
{
    // The number of the attribute's first physical line, for problem reports.
    int line = 0;
    QString name;  // lower case, without options
    QString label; // as written
    QString value;
};

// Reads entries line by line: folded lines joined, comments passed over, each
// entry understood at the blank line that ends it.
class EntryReader
{
public:
    // Holds the sink by reference, so the sink must outlive the reader.
    explicit EntryReader(const RecordSink& sink) : m_sink(sink) {}

    void take(int line, const QByteArray& bytes)
    {
        // A line of only whitespace ends the entry being gathered.
        if (bytes.trimmed().isEmpty()) {
            finishEntry();
            return;
        }
        const qsizetype colon = bytes.indexOf(':');
        // This also catches a line starting with ':', whose attribute name would be empty; such a
        // line is reported and dropped.
        if (colon <= 0) {
            problem(line, UserText::pick(QStringLiteral("a line without ':' is not an LDIF attribute."),
                                         QStringLiteral("سطری که «:» ندارد ویژگی %1 نیست.")
                                             .arg(UserText::leftToRightPart(QStringLiteral("LDIF")))));
            return;
        }
        const QString label = QString::fromLatin1(bytes.left(colon)).trimmed();
        // Options after ';' are dropped and the name is lower-cased for matching; label keeps the
        // written form for extras and messages.
        QString name = label.section(u';', 0, 0).toLower();
        QByteArray value = bytes.mid(colon + 1);
        if (value.startsWith(':')) {
            // "::" marks base64. A value that does not decode is reported and that attribute
            // dropped, while the entry goes on.
            const auto decoded = QByteArray::fromBase64Encoding(value.mid(1).trimmed(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                problem(line,
                        UserText::pick(
                            QStringLiteral("the base64 value of %1 is broken.").arg(QuotedText::start(label)),
                            QStringLiteral("مقدار %1 ویژگی %2 شکسته است.")
                                .arg(UserText::leftToRightPart(QStringLiteral("base64")),
                                     UserText::leftToRightPart(QuotedText::start(label)))));
                return;
            }
            value = *decoded;
        } else if (value.startsWith('<')) {
            // Values given by URL are not fetched; each such attribute is counted under its label
            // plus ":<".
            ++m_result.skipped[label + QStringLiteral(":<")];
            return;
        } else {
            // Only the one space after ':' belongs to the syntax; any further spaces stay until
            // the entry is mapped, where values are trimmed.
            value = value.startsWith(' ') ? value.mid(1) : value;
        }
        // Plain and decoded base64 values alike must be UTF-8; an invalid one is reported and
        // dropped.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(value);
        if (utf8.hasError()) {
            problem(
                line,
                UserText::pick(
                    QStringLiteral("the value of %1 is not valid UTF-8.").arg(QuotedText::start(label)),
                    QStringLiteral("مقدار ویژگی %1 به نویسه‌گان %2 درست نیست.")
                        .arg(UserText::leftToRightPart(QuotedText::start(label)),
                             UserText::leftToRightPart(QStringLiteral("UTF-8")))));
            return;
        }
        // The entry is reported at the line of its first attribute kept.
        if (m_attributes.isEmpty())
            m_entryLine = line;
        m_attributes.append({line, name, label, text});
    }

    ParsedContacts finish(bool sawText)
    {
        finishEntry();
        // Input without any line that is non-blank and not a comment gets the single noContacts
        // problem instead of the line problems.
        m_result.problems = sawText ? m_problems.lines() : QStringList{ProblemList::noContacts()};
        m_result.encoding = QStringLiteral("UTF-8");
        return m_result;
    }

private:
    void problem(int line, const QString& reason) { m_problems.add(ProblemList::atLine(line, reason)); }

    void finishEntry()
    {
        if (m_attributes.isEmpty())
            return;
        // Takes the attributes and leaves the list empty for the next entry, even when this one is
        // skipped below.
        const QList<Attribute> attributes = std::exchange(m_attributes, {});
        static const QStringList bookkeeping{QStringLiteral("dn"),
                                             QStringLiteral("objectclass"),
                                             QStringLiteral("changetype"),
                                             QStringLiteral("modifytimestamp"),
                                             QStringLiteral("createtimestamp"),
                                             QStringLiteral("version")};
        // A groupOfNames entry is a list, not a person: it is counted and no record is made.
        const bool mailingList = std::any_of(attributes.begin(), attributes.end(), [](const Attribute& a) {
            return a.name == u"objectclass" &&
                   a.value.trimmed().compare(QStringLiteral("groupOfNames"), Qt::CaseInsensitive) == 0;
        });
        if (mailingList) {
            ++m_result.skipped[MailingListLabel];
            return;
        }
        // "version: 1" alone before the first entry is no contact.
        if (std::all_of(attributes.begin(), attributes.end(),
                        [](const Attribute& a) { return a.name == u"version"; }))
            return;

        ContactRecord record;
        record.line = m_entryLine;
        // Lower-cased to match the attribute names, which take lower case when read.
        QHash<QString, ContactColumns::Id> columns;
        for (const auto& [attribute, id] : columnAttributes())
            columns.insert(attribute.toLower(), id);
        // Thunderbird's home address in two lines, else an address of one attribute.
        static const QStringList homeStreets{QStringLiteral("mozillahomestreet"),
                                             QStringLiteral("mozillahomestreet2")};
        static const QStringList streets{QStringLiteral("street"), QStringLiteral("streetaddress"),
                                         QStringLiteral("postaladdress"),
                                         QStringLiteral("homepostaladdress")};
        static const QHash<QString, ContactColumns::Id> thunderbirdHome{
            {QStringLiteral("mozillahomelocalityname"), ContactColumns::City},
            {QStringLiteral("mozillahomepostalcode"), ContactColumns::Postcod}};
        QString displayName;
        QString given;
        QString family;
        QStringList homeLines;
        std::optional<Attribute> street;
        // Later values of displayName, givenName, sn and ou fall through to Other extras.
        for (const Attribute& attribute : attributes) {
            const QString& name = attribute.name;
            const QString value = attribute.value.trimmed();
            if (value.isEmpty() || bookkeeping.contains(name))
                continue;
            // For each column the first non-empty value wins; a repeat fails this test and ends up
            // below as a Telephone extra.
            if (const auto column = columns.constFind(name);
                column != columns.constEnd() && record.text(ContactColumns::name(*column)).isEmpty()) {
                record.texts[ContactColumns::name(*column)] = value;
            } else if (const auto home = thunderbirdHome.constFind(name);
                       home != thunderbirdHome.constEnd() &&
                       record.text(ContactColumns::name(*home)).isEmpty()) {
                record.texts[ContactColumns::name(*home)] = value;
            } else if (name == u"displayname" && displayName.isEmpty()) {
                displayName = value;
            } else if (name == u"givenname" && given.isEmpty()) {
                given = value;
            } else if (name == u"sn" && family.isEmpty()) {
                family = value;
            } else if (name == u"o") {
                // Every o value is kept as an Organisation extra, never put into a column.
                record.extras.append({ContactRecord::Extra::Kind::Organisation, attribute.label, value});
            } else if (name == GroupCodeAttribute.toLower()) {
                bool whole = false;
                // A value that is not a whole number is reported at its own line.
                record.groupCode = value.toLongLong(&whole);
                if (!whole)
                    problem(attribute.line, ProblemList::notWholeGroupCode(QuotedText::start(value)));
            } else if (name == u"ou" && record.groupName.isEmpty()) {
                record.groupName = value;
            } else if (homeStreets.contains(name)) {
                homeLines << value;
            } else if (streets.contains(name) && !street) {
                street = attribute;
            } else if (name == u"pager" || columns.contains(name)) {
                record.extras.append({ContactRecord::Extra::Kind::Telephone, attribute.label, value});
            } else {
                record.extras.append({ContactRecord::Extra::Kind::Other, attribute.label, value});
            }
        }
        const QString nameColumn = ContactColumns::name(ContactColumns::Name);
        // cn wins; without it displayName, else given and family name joined, so an entry with
        // only givenName "Ali" gets "Ali".
        if (record.text(nameColumn).isEmpty()) {
            const QString parts = (given + u' ' + family).trimmed();
            record.texts[nameColumn] = !displayName.isEmpty() ? displayName : parts;
        }
        if (!homeLines.isEmpty()) {
            // Thunderbird's two home lines take the street; a separate street attribute is then
            // kept as an extra so its text is not lost.
            if (street)
                record.extras.append({ContactRecord::Extra::Kind::Other, street->label, street->value});
            record.setStreetLines(homeLines);
        } else if (street) {
            // postalAddress separates its lines with '$'; the others with line breaks.
            static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n|\\$"));
            // Every street attribute is split on all these breaks: "12 Main St$Apt 4" gives two
            // lines, and blank lines are dropped.
            QStringList lines;
            for (const QString& line : street->value.split(lineBreak))
                if (!line.trimmed().isEmpty())
                    lines << line.trimmed();
            record.setStreetLines(lines);
        }
        // A record is passed on even when no name or number was found.
        m_sink(std::move(record));
    }

    const RecordSink& m_sink;
    QList<Attribute> m_attributes;
    int m_entryLine = 0;
    ProblemList m_problems;
    ParsedContacts m_result; // without records, which go to m_sink
};

} // namespace

QByteArray LdifFormat::write(const QList<ContactRecord>& records)
{
    QByteArray result;
    // Entries are just concatenated; each ends with its own blank line.
    for (const ContactRecord& record : records)
        result += entryOf(record);
    return result;
}

QByteArray LdifFormat::entryOf(const ContactRecord& record)
{
    QByteArray result;
    const QString name = record.text(ContactColumns::name(ContactColumns::Name));
    // The dn is "cn=" plus the escaped name; a non-ASCII name makes the whole dn line base64.
    result += attributeLine(QStringLiteral("dn"), QStringLiteral("cn=") + dnValue(name));
    for (const char* objectClass :
         {"top", "person", "organizationalPerson", "inetOrgPerson", "mozillaAbPersonAlpha"})
        result += attributeLine(QStringLiteral("objectclass"), QString::fromLatin1(objectClass));
    // An empty column writes no line.
    for (const auto& [attribute, id] : columnAttributes())
        if (const QString value = record.text(ContactColumns::name(id)); !value.isEmpty())
            result += attributeLine(attribute, value);
    if (const QString factory = record.text(ContactColumns::name(ContactColumns::Factory));
        !factory.isEmpty())
        result += attributeLine(QStringLiteral("o"), factory);
    QStringList street;
    for (const ContactColumns::Id id : {ContactColumns::Ad1, ContactColumns::Ad2, ContactColumns::Ad3})
        street << record.text(ContactColumns::name(id));
    // Trailing empty address lines are dropped and inner ones kept: "x", "", "y" join with two
    // line feeds between x and y. A value with a line break is always written as base64 by isSafe.
    while (!street.isEmpty() && street.last().isEmpty())
        street.removeLast();
    if (!street.isEmpty())
        result += attributeLine(QStringLiteral("street"), street.join(u'\n'));
    if (!record.groupName.isEmpty())
        result += attributeLine(QStringLiteral("ou"), record.groupName);
    if (record.groupCode)
        result += attributeLine(GroupCodeAttribute, QString::number(*record.groupCode));
    // The blank line that ends the entry for a reader.
    result += '\n';
    return result;
}

ParsedContacts LdifFormat::read(const QByteArray& bytes)
{
    // Reads the whole byte array through the device reader below, by way of readEveryRecord.
    return readEveryRecord(bytes,
                           [](QIODevice& device, const RecordSink& sink) { return read(device, sink); });
}

ParsedContacts LdifFormat::read(QIODevice& device, const RecordSink& sink)
{
    EntryReader reader(sink);
    // Lines are split on line feeds here; a CR before the LF is chopped in takeLine.
    LinePieces pieces(device, TextEncoding::utf8Of(device), LinePieces::LineEnds::LineFeed);
    // A line is taken once the next shows that it does not continue on it.
    std::optional<std::pair<int, QByteArray>> pending;
    // Set by any line that is neither blank, a comment nor a continuation.
    bool sawText = false;
    const auto takeLine = [&](int number, QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Comment lines are dropped without ending the pending line, so a continuation after a
        // comment still joins it.
        if (line.startsWith('#'))
            return;
        // A space-led line continues only a non-empty pending line; after a blank line it is a
        // line of its own.
        if (line.startsWith(' ') && pending && !pending->second.isEmpty()) {
            pending->second += line.mid(1);
            return;
        }
        sawText = sawText || !line.trimmed().isEmpty();
        // The previous line is now complete and goes to the reader, while this one waits for its
        // continuations.
        if (pending)
            reader.take(pending->first, pending->second);
        pending.emplace(number, line);
    };
    while (const std::optional<LinePieces::Piece> piece = pieces.next()) {
        int number = piece->firstLine;
        qsizetype start = 0;
        for (qsizetype end = piece->bytes.indexOf('\n'); end >= 0; end = piece->bytes.indexOf('\n', start)) {
            takeLine(number++, piece->bytes.mid(start, end - start));
            start = end + 1;
        }
        // Bytes after the piece's last line feed are taken as one more line.
        if (start < piece->bytes.size())
            takeLine(number, piece->bytes.mid(start));
    }
    // The last line waits for no continuation; finish then ends any entry left without a closing
    // blank line.
    if (pending)
        reader.take(pending->first, pending->second);
    return reader.finish(sawText);
}
