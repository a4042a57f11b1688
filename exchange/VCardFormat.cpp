/*
 * Reads and writes contacts as vCard text. To read, the file's encoding is detected, its pieces
 * are turned into UTF-8 and unfolded into content lines, and each line goes to CardReader::take.
 * CardReader collects one card's properties between BEGIN:VCARD and END:VCARD, builds a
 * ContactRecord at the END and hands it to the sink; finish must be called once, after the last
 * line, for the problems and the encoding. To write, each record becomes a version 3.0 card, and
 * properties such as the factory, the typed numbers and the street are written so that reading
 * them back restores the columns.
 */
#include "exchange/VCardFormat.h"

#include "exchange/DirectoryIdentity.h"
#include "exchange/LinePieces.h"
#include "exchange/ProblemList.h"
#include "exchange/QuotedText.h"
#include "exchange/TextEncoding.h"
#include "exchange/VCardLine.h"
#include "exchange/VCardMapping.h"
#include "exchange/VCardUnfolding.h"
#include "store/Conversions.h"
#include "store/UserText.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The property that carries a column in a card.
QString propertyOf(ContactColumns::Id id)
{
    // Reading and writing both use this column's vCardProperty, so what one side writes the other
    // recognises.
    return ContactColumns::column(id).vCardProperty;
}

// Joins the units of an ORG value when they are set aside as one organisation extra.
const QString PersianComma = QStringLiteral("، ");
// How the summary names the group cards it passed over.
const QString GroupCardLabel = QStringLiteral("group card (KIND:group)");

// One property of a card, its value decoded to text but still escaped.
struct Property
{
    // The line the property was on, so that a problem found later (at END:VCARD) can still name
    // it.
    int line = 0;
    QString group; // lower case: "item1"
    QString name;  // upper case, without its group
    QStringList types;
    QString value;
    qsizetype binaryBytes = -1; // the size of a base64 value, which is not kept
};

// What a file called a value we keep aside: "TEL;TYPE=PAGER", "EMAIL", "TEL (Pager)".
QString labelOf(const Property& property, const QString& groupLabel)
{
    // For example, TEL with the type PAGER kept by meaningfulTypes gives "TEL;TYPE=PAGER", while
    // TEL with no kept type in a group labelled "Pager" gives "TEL (Pager)".
    QString label = property.name;
    const QStringList types = VCardMapping::meaningfulTypes(property.types);
    if (!types.isEmpty())
        label += QStringLiteral(";TYPE=") + types.join(u',');
    if (!groupLabel.isEmpty())
        label += QStringLiteral(" (%1)").arg(groupLabel);
    return label;
}

// The lines of one address part: separate values (a comma list, as this
// program writes Ad1, Ad2 and Ad3 in X-PHONEBOOK-STREET) each in their place, or one value split at its line
// breaks.
QStringList addressLines(const QString& part, bool version21)
{
    // A version 2.1 part is taken as a single value and is never split at its commas.
    const QStringList values = version21 ? QStringList{part} : VCardLine::splitEscaped(part, u',');
    QStringList lines;
    // Only a real list keeps each value in its place, empty ones too: "Ad1,,Ad3" gives three lines
    // with an empty middle one, so Ad3 stays third.
    if (values.size() > 1) {
        for (const QString& value : values)
            lines << VCardLine::unescaped(value, version21);
        return lines;
    }
    // A single value is unescaped first and then broken at CRLF, CR or LF, and blank lines are
    // dropped.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : VCardLine::unescaped(part, version21).split(lineBreak))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

// The name an N value gives: prefix, given, additional, family name and suffix.
QString nameOfParts(const QString& value, bool version21)
{
    // The parts are family;given;additional;prefix;suffix, and the loop reads them in the order 3,
    // 1, 2, 0, 4, skipping blanks. "Doe;John;;Dr.;" gives "Dr. John Doe". parts.value returns an
    // empty string past the end, so a short value such as "Doe" still works.
    const QStringList parts = VCardLine::splitEscaped(value, u';');
    QStringList names;
    for (const int index : {3, 1, 2, 0, 4})
        if (const QString name = VCardLine::unescaped(parts.value(index), version21).trimmed();
            !name.isEmpty())
            names << name;
    return names.join(u' ');
}

// A card that stands for a group of other cards rather than a contact: iCloud's
// X-ADDRESSBOOKSERVER-KIND:group and vCard 4.0's KIND:group.
bool isGroupCard(const QList<Property>& properties)
{
    // The name is matched exactly because take has already upper-cased it; the value is matched
    // case-insensitively and trimmed.
    return std::any_of(properties.begin(), properties.end(), [](const Property& property) {
        return (property.name == u"KIND" || property.name == u"X-ADDRESSBOOKSERVER-KIND") &&
               property.value.trimmed().compare(QStringLiteral("group"), Qt::CaseInsensitive) == 0;
    });
}

// Reads the cards of one file, one content line at a time; each card is
// understood at its END:VCARD, once its version and its labels are known.
class CardReader
{
public:
    // Values without a CHARSET are read in `defaultCharset`; empty means UTF-8.
    CardReader(const QString& defaultCharset, const QString& fileEncoding, const RecordSink& sink)
        : m_defaultCharset(defaultCharset), m_fileEncoding(fileEncoding), m_sink(sink)
    {
    }

    // A line is split at its first colon outside quotes. The part before the colon is split at
    // unquoted semicolons into the name and its parameters, and the name may start with a group,
    // as in "item1.TEL".
    void take(const VCardLine& line)
    {
        if (line.bytes.trimmed().isEmpty())
            return;
        m_sawText = true;
        const qsizetype colon = VCardLine::unquotedColon(line.bytes);
        if (colon < 0) {
            problem(line.number, UserText::pick(QStringLiteral("a line without ':' is not a vCard property."),
                                                QStringLiteral("سطری که «:» ندارد ویژگی کارت نیست.")));
            return;
        }
        QStringList header = VCardLine::splitUnquoted(QString::fromUtf8(line.bytes.left(colon)), u';');
        QString name = header.takeFirst().trimmed();
        // "item1.TEL" has its dot at 5, giving the group "item1" and the name "TEL". With no dot,
        // dot is -1, so the group is left(0), which is empty, and the name is the whole name.
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString group = name.left(std::max<qsizetype>(dot, 0)).toLower();
        name = name.mid(dot + 1).toUpper();
        const QByteArray value = line.bytes.mid(colon + 1);
        // The value as an upper-case word, compared with VCARD and with the names of nested
        // objects.
        const QString word = QString::fromUtf8(value.trimmed()).toUpper();

        // Inside a skipped object only BEGIN and END lines count, so that its depth is tracked and
        // everything else is dropped. An END that does not name the innermost object is ignored.
        if (!m_nested.isEmpty()) {
            if (name == u"END" && word == m_nested.last())
                m_nested.removeLast();
            else if (name == u"BEGIN")
                m_nested << word;
        } else if (name == u"BEGIN" && word == u"VCARD" && !(m_card && m_agentFollows)) {
            m_sawBegin = true;
            // A card that is still open is reported at its own line, and it is lost: the new card
            // replaces it and its properties are cleared.
            if (m_card)
                problem(
                    m_card->line,
                    UserText::pick(QStringLiteral("the card begun here has no END:VCARD before the next "
                                                  "BEGIN:VCARD on line %1.")
                                       .arg(line.number),
                                   QStringLiteral("کارتی که اینجا آغاز شده پیش از %1 در سطر %2، %3 ندارد.")
                                       .arg(UserText::leftToRightPart(QStringLiteral("BEGIN:VCARD")),
                                            UserText::persianNumber(line.number),
                                            UserText::leftToRightPart(QStringLiteral("END:VCARD")))));
            m_card = ContactRecord{};
            m_card->line = line.number;
            m_properties.clear();
            m_agentFollows = false;
        } else if (name == u"END" && word == u"VCARD") {
            // An END:VCARD only builds a record when a card is open.
            if (m_card)
                finishCard();
            else
                problem(line.number,
                        UserText::pick(QStringLiteral("END:VCARD without a BEGIN:VCARD before it."),
                                       QStringLiteral("سطر پایان کارت، %1، بی آنکه پیش از آن %2 آمده باشد.")
                                           .arg(UserText::leftToRightPart(QStringLiteral("END:VCARD")),
                                                UserText::leftToRightPart(QStringLiteral("BEGIN:VCARD")))));
        } else if (!m_card) {
            // A property found outside any card is reported and dropped.
            problem(line.number,
                    UserText::pick(
                        QStringLiteral("%1 outside BEGIN:VCARD ... END:VCARD.").arg(QuotedText::start(name)),
                        QStringLiteral("ویژگی %1 بیرون از هر کارتی آمده است.")
                            .arg(UserText::leftToRightPart(QuotedText::start(name)))));
        } else if (name == u"BEGIN") {
            // A card within the card (vCard 2.1's AGENT) or another nested object: none of it is kept.
            ++m_result.skipped[word == u"VCARD" ? QStringLiteral("AGENT") : QStringLiteral("BEGIN:") + word];
            // Pushing the word makes the lines up to its matching END go to the nested branch
            // above.
            m_nested << word;
            m_agentFollows = false;
        } else if (std::optional<Property> property = decoded(line.number, group, name, header, value)) {
            // Any other property sets the flag back to false, so the BEGIN:VCARD must come
            // straight after the empty AGENT to be treated as its card.
            m_agentFollows = name == u"AGENT" && property->value.isEmpty();
            m_properties << *property;
        }
    }

    // Returns the counts and problems. The records themselves have already gone to the sink one by
    // one.
    ParsedContacts finish()
    {
        // An unclosed card is reported and never reaches the sink.
        if (m_card)
            problem(m_card->line,
                    UserText::pick(QStringLiteral("the card begun here has no END:VCARD."),
                                   QStringLiteral("کارتی که اینجا آغاز شده %1 ندارد.")
                                       .arg(UserText::leftToRightPart(QStringLiteral("END:VCARD")))));
        // A file with no text, or with text but no BEGIN:VCARD, gets that single problem in place
        // of any line problems gathered so far.
        if (!m_sawText)
            m_result.problems = QStringList{ProblemList::noContacts()};
        else if (!m_sawBegin)
            m_result.problems = QStringList{
                UserText::pick(QStringLiteral("the file is not a vCard file: no line holds BEGIN:VCARD."),
                               QStringLiteral("پرونده کارت %1 نیست: هیچ سطری %2 ندارد.")
                                   .arg(UserText::leftToRightPart(QStringLiteral("vCard")),
                                        UserText::leftToRightPart(QStringLiteral("BEGIN:VCARD"))))};
        else
            m_result.problems = m_problems.lines();
        // When values named their own CHARSET, those charsets are listed in the order first seen,
        // for example "ISO-8859-1, windows-1256"; otherwise the file's own encoding is given.
        m_result.encoding = m_charsets.isEmpty() ? m_fileEncoding : m_charsets.join(QStringLiteral(", "));
        return m_result;
    }

private:
    void problem(int line, const QString& reason) { m_problems.add(ProblemList::atLine(line, reason)); }

    // The property with its value in text, or nothing after a problem with its characters.
    std::optional<Property> decoded(int line, const QString& group, const QString& name,
                                    const QStringList& parameters, const QByteArray& value)
    {
        // The charset falls back to the reader's default when the property names none.
        const VCardLine::Parameters given = VCardLine::parameters(parameters, m_defaultCharset);
        Property property{line, group, name, given.types, {}};
        const QString& encoding = given.encoding;
        const QString& charset = given.charset;
        // Some phones write a name or number in base64 too: what the directory keeps is
        // read as text, anything else (a photo, a key, a sound) only counted.
        static const QStringList keptAsText{QStringLiteral("FN"),  QStringLiteral("N"),
                                            QStringLiteral("ORG"), QStringLiteral("TEL"),
                                            QStringLiteral("ADR"), QStringLiteral("CATEGORIES")};
        // Both spellings of base64 are accepted.
        const bool base64 = encoding == u"B" || encoding == u"BASE64";
        const QByteArray base64Bytes =
            base64 ? QByteArray::fromBase64(QByteArray(value).replace(' ', "")) : QByteArray();
        // Binary properties keep only their byte count and an empty value. Their charset is never
        // checked, so an unknown charset on a photo raises no problem.
        if (base64 && !keptAsText.contains(name) && !name.startsWith(QStringLiteral("X-PHONEBOOK-"))) {
            property.binaryBytes = base64Bytes.size();
            return property;
        }
        const QByteArray bytes = base64                            ? base64Bytes
                                 : encoding == u"QUOTED-PRINTABLE" ? VCardLine::quotedPrintableDecoded(value)
                                                                   : value;
        // No charset means UTF-8. Any other charset is looked up by name, and an unknown name
        // leaves the decoder invalid.
        QStringDecoder decoder = charset.isEmpty() ? QStringDecoder(QStringDecoder::Utf8)
                                                   : QStringDecoder(charset.toLatin1().constData());
        if (!decoder.isValid()) {
            problem(line, UserText::pick(QStringLiteral("the character set '%1' is not known."),
                                         QStringLiteral("نویسه‌گان %1 شناخته نیست."))
                              .arg(UserText::pick(QuotedText::start(charset),
                                                  UserText::leftToRightPart(QuotedText::start(charset)))));
            return std::nullopt;
        }
        // Each charset other than the default is kept once, compared case-insensitively, for the
        // encoding that finish reports.
        if (charset != m_defaultCharset && !m_charsets.contains(charset, Qt::CaseInsensitive))
            m_charsets << charset;
        property.value = decoder(bytes);
        // The yeh is replaced before the error check, but the property is dropped anyway if
        // decoding failed.
        if (TextEncoding::isWindows1256(charset))
            property.value = TextEncoding::withPersianYeh(property.value);
        // hasError is set by any byte sequence that the charset cannot decode. The message names
        // "UTF-8" when no charset was given.
        if (decoder.hasError()) {
            const QString expected = charset.isEmpty() ? QStringLiteral("UTF-8") : QuotedText::start(charset);
            problem(line,
                    UserText::pick(QStringLiteral("the text is not valid %1.").arg(expected),
                                   QStringLiteral("متن به نویسه‌گان %1 درست نیست.")
                                       .arg(UserText::leftToRightPart(expected))));
            return std::nullopt;
        }
        return property;
    }

    void finishCard()
    {
        // These properties are read for their meaning or ignored, and are never set aside as
        // extras.
        static const QStringList bookkeeping{QStringLiteral("VERSION"),  QStringLiteral("PRODID"),
                                             QStringLiteral("REV"),      QStringLiteral("UID"),
                                             QStringLiteral("X-ABUID"),  QStringLiteral("KIND"),
                                             QStringLiteral("X-ABLABEL")};
        // Clearing m_card lets the next BEGIN:VCARD start afresh and stops finish from reporting
        // this card as unclosed.
        ContactRecord card = *std::exchange(m_card, std::nullopt);
        // A group card names its members, which come as cards of their own: it is counted and left out.
        if (isGroupCard(m_properties)) {
            ++m_result.skipped[GroupCardLabel];
            m_properties.clear();
            return;
        }
        // This first pass runs because the version and the group labels decide how every value is
        // unescaped and labelled, and a card may give them after the values. Only an exact "2.1"
        // counts as version 2.1, and the last VERSION wins.
        bool version21 = false;
        QHash<QString, QString> groupLabels;
        for (const Property& property : std::as_const(m_properties)) {
            if (property.name == u"VERSION")
                version21 = property.value.trimmed() == u"2.1";
            else if (property.name == u"X-ABLABEL" && !property.group.isEmpty())
                groupLabels.insert(property.group,
                                   VCardMapping::readableLabel(VCardLine::unescaped(property.value, false)));
        }
        QString fullName;
        QString nameFromParts;
        QString organisation;
        QHash<QString, QString> typed;
        QString street;
        bool ownFactory = false;
        bool addressTaken = false;
        for (const Property& property : std::as_const(m_properties)) {
            const QString& name = property.name;
            const QString text = VCardLine::unescaped(property.value, version21);
            const QString label = labelOf(property, groupLabels.value(property.group));
            // The first non-empty full name wins. A later one falls through the other branches and
            // is set aside as an extra with its label.
            if (name == propertyOf(ContactColumns::Name) && fullName.isEmpty()) {
                fullName = text;
            } else if (name == u"N") {
                // When a card has several N properties, the last one wins.
                nameFromParts = nameOfParts(property.value, version21);
            } else if (name == u"ORG") {
                QStringList units;
                for (const QString& unit : VCardLine::splitEscaped(property.value, u';'))
                    if (!VCardLine::unescaped(unit, version21).trimmed().isEmpty())
                        units << VCardLine::unescaped(unit, version21).trimmed();
                // The first unit of the first ORG that has units is used as the name only when
                // there is no FN and no N.
                if (!units.isEmpty() && organisation.isEmpty())
                    organisation = units.constFirst();
                if (!units.isEmpty())
                    card.extras.append(
                        {ContactRecord::Extra::Kind::Organisation, label, units.join(PersianComma)});
            } else if (name == u"TEL") {
                telephone(card, property, text, label, groupLabels.value(property.group));
            } else if (name == u"ADR" && !addressTaken) {
                address(card, property.value, version21);
                addressTaken = true;
            } else if (name == u"CATEGORIES") {
                categories(card, property.value, version21);
            } else if (name == propertyOf(ContactColumns::Pish)) {
                card.texts[ContactColumns::name(ContactColumns::Pish)] = text;
            } else if (name == propertyOf(ContactColumns::Factory)) {
                card.texts[ContactColumns::name(ContactColumns::Factory)] = text;
                // Marks the card as written by this program; after the loop this removes the
                // organisation extras.
                ownFactory = true;
            } else if (name == VCardMapping::StreetProperty) {
                // Kept escaped and applied after the loop, so this street replaces the ADR street
                // lines whichever comes first in the card.
                street = property.value;
            } else if (name == propertyOf(ContactColumns::Code)) {
                try {
                    // StrToInt throws ConversionError on text that is not a whole number. The
                    // problem is then reported and groupCode is left as it was.
                    card.groupCode = StrToInt(text);
                } catch (const ConversionError&) {
                    problem(property.line, ProblemList::notWholeGroupCode(QuotedText::start(text)));
                }
            } else if (name.startsWith(VCardMapping::TypedProperty)) {
                // The rest of the name after TypedProperty is the column's vCardType. These values
                // are applied after the loop, overriding any number that TEL put in the same
                // column.
                typed.insert(name.mid(VCardMapping::TypedProperty.size()), text);
            } else if (name == u"AGENT" &&
                       text.startsWith(QStringLiteral("BEGIN:VCARD"), Qt::CaseInsensitive)) {
                // Only an AGENT that holds an inline card is counted and dropped; any other AGENT
                // value is set aside as text.
                ++m_result.skipped[name];
            } else if (property.binaryBytes >= 0) {
                const QStringList types = VCardMapping::meaningfulTypes(property.types);
                // A photo of 2048 bytes with no kept type is set aside as "2048 bytes".
                const QString size = QStringLiteral("%1 bytes").arg(property.binaryBytes);
                card.extras.append({ContactRecord::Extra::Kind::Other, name,
                                    types.isEmpty() ? size : types.join(u',') + QStringLiteral(", ") + size});
            } else if (!bookkeeping.contains(name) && !text.trimmed().isEmpty()) {
                card.extras.append({ContactRecord::Extra::Kind::Other, label, text});
            }
        }
        if (!street.isEmpty())
            card.setStreetLines(addressLines(street, version21));
        // This program writes its factory as ORG too, which is then no organisation besides.
        if (ownFactory)
            card.extras.removeIf([](const ContactRecord::Extra& extra) {
                return extra.kind == ContactRecord::Extra::Kind::Organisation;
            });
        // The name is FN if present, else the N parts, else the first ORG unit: a card with only
        // ORG:Shop;Sales is named "Shop".
        card.texts[ContactColumns::name(ContactColumns::Name)] =
            !fullName.isEmpty() ? fullName : (!nameFromParts.isEmpty() ? nameFromParts : organisation);
        for (const ContactColumn& column : VCardMapping::telephoneColumns())
            if (typed.contains(column.vCardType))
                card.texts[column.name] = typed.value(column.vCardType);
        // The properties are cleared before the record is sent, so the next card starts empty.
        m_properties.clear();
        m_sink(std::move(card));
    }

    // The first category that is no system label is the group; every other is set
    // aside, so that the import reports it as dropped, as it does a CSV file's.
    static void categories(ContactRecord& card, const QString& value, bool version21)
    {
        // "Family,Work" makes Family the group and sets Work aside. Blank categories and system
        // labels are skipped and never become the group.
        for (const QString& part : VCardLine::splitEscaped(value, u',')) {
            const QString category = VCardLine::unescaped(part, version21).trimmed();
            if (category.isEmpty() || VCardMapping::isSystemLabel(category))
                continue;
            if (card.groupName.isEmpty())
                card.groupName = category;
            else
                card.extras.append(
                    {ContactRecord::Extra::Kind::Other, QStringLiteral("CATEGORIES"), category});
        }
    }

    // A number goes to the column of its kind while that is free, else aside with its label.
    static void telephone(ContactRecord& card, const Property& property, QString number, const QString& label,
                          const QString& groupLabel)
    {
        // A vCard 4.0 tel: URI is reduced to its number, and an empty number is dropped.
        if (number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
            number = VCardMapping::numberOfUri(number);
        if (number.isEmpty())
            return;
        // When two numbers map to the same column, the first fills it and the second is set aside
        // as a telephone extra under its label.
        const QString column = VCardMapping::telephoneColumn(property.types, groupLabel);
        if (!column.isEmpty() && card.text(column).isEmpty())
            card.texts[column] = number;
        else
            card.extras.append({ContactRecord::Extra::Kind::Telephone, label, number});
    }

    // PO box; extended address; street; city; region; postal code; country.
    static void address(ContactRecord& card, const QString& value, bool version21)
    {
        const QStringList parts = VCardLine::splitEscaped(value, u';');
        const auto part = [&](int index) { return VCardLine::unescaped(parts.value(index), version21); };
        // The street part comes first and the extended address follows it. Trailing empty street
        // lines are dropped first, so "A,," plus an extended "B" gives "A", "B".
        QStringList lines = addressLines(parts.value(2), version21);
        if (const QStringList extended = addressLines(parts.value(1), version21); !extended.isEmpty()) {
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            lines += extended;
        }
        card.setStreetLines(lines);
        card.texts[ContactColumns::name(ContactColumns::City)] = part(3);
        card.texts[ContactColumns::name(ContactColumns::Postcod)] = part(5);
        // PO box, region and country have no column; each is set aside only when it is not blank.
        const QList<std::pair<int, QString>> aside{{0, QStringLiteral("ADR PO box")},
                                                   {4, QStringLiteral("ADR region")},
                                                   {6, QStringLiteral("ADR country")}};
        for (const auto& [index, label] : aside)
            if (!part(index).trimmed().isEmpty())
                card.extras.append({ContactRecord::Extra::Kind::Other, label, part(index)});
    }

    // Set from BEGIN:VCARD until END:VCARD, and empty outside a card.
    std::optional<ContactRecord> m_card;
    // The current card's properties, cleared at each BEGIN:VCARD and in finishCard.
    QList<Property> m_properties;
    QStringList m_nested;        // the objects within a card being skipped, innermost last
    bool m_agentFollows = false; // an empty AGENT: the card it stands for follows
    // Set by any non-blank line, and decides the empty-file problem in finish.
    bool m_sawText = false;
    // Set by a BEGIN:VCARD outside any nested object.
    bool m_sawBegin = false;
    const QString m_defaultCharset;
    const QString m_fileEncoding;
    QStringList m_charsets; // those named by CHARSET
    // A reference, so the sink must outlive the reader.
    const RecordSink& m_sink;
    ProblemList m_problems;
    ParsedContacts m_result; // without records, which go to m_sink
};

} // namespace

// The cards are joined in record order; no records give an empty array.
QByteArray VCardFormat::write(const QList<ContactRecord>& records, const Origin& origin)
{
    QByteArray result;
    for (const ContactRecord& record : records)
        result += cardOf(record, origin);
    return result;
}

QByteArray VCardFormat::cardOf(const ContactRecord& record, const Origin& origin)
{
    QByteArray result;
    // Each property line is name:value in UTF-8, folded by VCardLine::folded. Callers escape the
    // value where it needs escaping.
    const auto property = [&result](const QString& name, const QString& value) {
        result += VCardLine::folded((name + u':' + value).toUtf8());
    };
    // Empty texts write no line at all.
    const auto optionalProperty = [&property](const QString& name, const QString& text) {
        if (!text.isEmpty())
            property(name, VCardLine::escaped(text));
    };
    // The revision is written in UTC in ISO form, and only when the time is valid.
    const QString revised =
        origin.revised.isValid() ? origin.revised.toUTC().toString(Qt::ISODate) : QString();
    property(QStringLiteral("BEGIN"), QStringLiteral("VCARD"));
    property(QStringLiteral("VERSION"), QStringLiteral("3.0"));
    // The UID is only written when there is both a directory and a row for the record.
    if (!origin.directory.isNull() && record.row)
        property(QStringLiteral("UID"), DirectoryIdentity::contactUid(origin.directory, *record.row));
    if (!revised.isEmpty())
        property(QStringLiteral("REV"), revised);
    const QString name = record.text(ContactColumns::name(ContactColumns::Name));
    // The full name is always written, even when it is empty.
    property(propertyOf(ContactColumns::Name), VCardLine::escaped(name));
    property(QStringLiteral("N"), VCardMapping::structuredName(name));
    const QString factory = record.text(ContactColumns::name(ContactColumns::Factory));
    // The factory goes out as ORG and again as its own property below. On reading, the own
    // property makes finishCard drop the organisation extra.
    optionalProperty(QStringLiteral("ORG"), factory);
    const QString prefix = record.text(ContactColumns::name(ContactColumns::Pish));
    for (const ContactColumn& column : VCardMapping::telephoneColumns()) {
        const QString typedNumber = record.text(column.name);
        const QString number = VCardMapping::dialledNumber(column, record);
        // TEL carries the dialled number. When that differs from the stored text, the stored text
        // is also written under TypedProperty, which the reader puts back into the column after
        // all TEL lines.
        optionalProperty(column.vCardProperty + QStringLiteral(";TYPE=") + column.vCardType, number);
        if (number != typedNumber)
            optionalProperty(VCardMapping::TypedProperty + column.vCardType, typedNumber);
    }

    const QStringList lines = VCardMapping::streetLines(record);
    QStringList street;
    for (const QString& line : lines)
        street << VCardLine::escaped(line);
    const QString city = VCardLine::escaped(record.text(ContactColumns::name(ContactColumns::City)));
    const QString postcode = VCardLine::escaped(record.text(ContactColumns::name(ContactColumns::Postcod)));
    // The street lines are joined with an escaped line break in the third part, with the city and
    // the postcode at indexes 3 and 5, where address() reads them. No ADR is written when all
    // three are empty.
    if (!(street.join(QString()) + city + postcode).isEmpty())
        property(QStringLiteral("ADR;TYPE=HOME"),
                 QStringLiteral(";;%1;%2;;%3;").arg(street.join(QStringLiteral("\\n")), city, postcode));
    // StreetProperty is written only when the ADR lines alone would not restore the street; the
    // reader applies it after ADR.
    if (!VCardMapping::streetComesBack(record, lines))
        property(VCardMapping::StreetProperty, VCardMapping::streetValue(record));

    // The reader takes the first category that is not a system label as the group.
    optionalProperty(QStringLiteral("CATEGORIES"), record.groupName);
    optionalProperty(propertyOf(ContactColumns::Pish), prefix);
    optionalProperty(propertyOf(ContactColumns::Factory), factory);
    // The group code is written as a number, which StrToInt reads back.
    if (record.groupCode)
        property(propertyOf(ContactColumns::Code), QString::number(*record.groupCode));
    property(QStringLiteral("END"), QStringLiteral("VCARD"));
    return result;
}

ParsedContacts VCardFormat::read(const QByteArray& bytes)
{
    // Passes the device form of read to readEveryRecord.
    return readEveryRecord(bytes,
                           [](QIODevice& device, const RecordSink& sink) { return read(device, sink); });
}

ParsedContacts VCardFormat::read(QIODevice& device, const RecordSink& sink)
{
    // Outlook saves cards in windows-1256 without saying so, Windows programs in UTF-16:
    // the file's encoding is found as a CSV file's is.
    LinePieces pieces(device, TextEncoding::of(device), LinePieces::LineEnds::AnyOf);
    // A reference into pieces, valid as long as pieces exists.
    const TextEncoding& encoding = pieces.encoding();
    const bool windows1256 = encoding.kind() == TextEncoding::Kind::Windows1256;
    // Values without a CHARSET are decoded as windows-1256 only in a windows-1256 file; otherwise
    // asUtf8 has already made them UTF-8. Any UTF-8 file is reported as plain "UTF-8", with or
    // without a byte-order mark.
    CardReader reader(windows1256 ? QStringLiteral("windows-1256") : QString(),
                      encoding.kind() == TextEncoding::Kind::Utf8 ? QStringLiteral("UTF-8") : encoding.name(),
                      sink);
    // The unfolding passes each whole content line to the reader, so the reader must outlive it.
    VCardUnfolding unfolding([&reader](const VCardLine& line) { reader.take(line); });
    while (const std::optional<LinePieces::Piece> piece = pieces.next())
        unfolding.take(encoding.asUtf8(piece->bytes), piece->firstLine);
    // The unfolding must finish before the reader does, or its last held line would never reach
    // the reader.
    unfolding.finish();
    return reader.finish();
}
