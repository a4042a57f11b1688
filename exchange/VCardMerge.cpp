#include "exchange/VCardMerge.h"

#include "exchange/VCardFormat.h"
#include "exchange/VCardLine.h"
#include "exchange/VCardMapping.h"
#include "store/DatabaseError.h"
#include "store/UserText.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

const QByteArray LineEnd = "\r\n";

[[noreturn]] void notOneCard(const QString& reason)
{
    throw DatabaseError(
        UserText::pick(QStringLiteral("The address book's card is not one vCard: %1").arg(reason),
                       QStringLiteral("کارت دفترچهٔ نشانی یک vCard نیست: %1").arg(reason)));
}

QString columnName(ContactColumns::Id id)
{
    return ContactColumns::name(id);
}

// Parameters that say how a value was encoded: a value written anew is plain UTF-8.
bool isEncodingParameter(const QString& parameter)
{
    const QString word = parameter.trimmed().toUpper();
    return word.startsWith(QStringLiteral("ENCODING=")) || word.startsWith(QStringLiteral("CHARSET=")) ||
           word == u"QUOTED-PRINTABLE" || word == u"BASE64";
}

bool isUriValueParameter(const QString& parameter)
{
    return parameter.trimmed().remove(u'"').compare(QStringLiteral("VALUE=uri"), Qt::CaseInsensitive) == 0;
}

// A number as a tel: URI (RFC 3966), where its characters allow one: "+98-21-4455-6677 x102"
// becomes "tel:+98-21-4455-6677;ext=102", which the reader turns back into the same text.
std::optional<QString> telUri(const QString& number)
{
    static const QRegularExpression uriNumber(QStringLiteral("^(\\+?[0-9][0-9().-]*)(?: x([0-9]+))?$"));
    const QRegularExpressionMatch match = uriNumber.match(number);
    if (!match.hasMatch())
        return std::nullopt;
    QString uri = QStringLiteral("tel:") + match.captured(1);
    if (match.hasCaptured(2))
        uri += QStringLiteral(";ext=") + match.captured(2);
    return uri;
}

// The lines of one card, edited in place: a line written anew is folded anew,
// every other keeps its bytes and its folding.
class CardLines
{
public:
    explicit CardLines(const QByteArray& card)
    {
        // A byte-order mark some servers keep in front of a card is no part of it.
        const QList<VCardLine> lines =
            VCardLine::unfolded(card.startsWith("\xEF\xBB\xBF") ? card.mid(3) : card);
        int depth = 0;
        bool ended = false;
        for (const VCardLine& line : lines) {
            if (line.bytes.trimmed().isEmpty())
                continue;
            const QString word = QString::fromUtf8(line.value().trimmed()).toUpper();
            if (ended)
                notOneCard(QStringLiteral("line %1 follows END:VCARD.").arg(line.number));
            if (depth == 0 && !(line.name() == u"BEGIN" && word == u"VCARD"))
                notOneCard(QStringLiteral("line %1 comes before BEGIN:VCARD.").arg(line.number));
            // BEGIN and END of an object within the card belong to that object, as its lines do.
            const bool nested = depth >= (line.name() == u"BEGIN" ? 1 : 2);
            if (line.name() == u"BEGIN")
                ++depth;
            else if (line.name() == u"END" && --depth == 0)
                ended = true;
            m_lines.append({line, {}, false, nested, line.name()});
        }
        if (!ended)
            notOneCard(QStringLiteral("it has no END:VCARD."));
        const int version = find(QStringLiteral("VERSION"));
        m_versionText = version < 0 ? QString() : text(version).trimmed();
    }

    bool version4() const { return m_versionText == u"4.0"; }
    bool version21() const { return m_versionText == u"2.1"; }

    // The properties of the card itself, not of an object nested in it, in their order.
    QList<int> indices(const QString& name = {}) const
    {
        QList<int> result;
        for (int i = 1; i + 1 < m_lines.size(); ++i)
            if (!m_lines[i].removed && !m_lines[i].nested && (name.isEmpty() || nameOf(i) == name))
                result << i;
        return result;
    }
    int find(const QString& name) const
    {
        const QList<int> found = indices(name);
        return found.isEmpty() ? -1 : found.constFirst();
    }

    QString nameOf(int index) const { return m_lines[index].name; }
    QString groupOf(int index) const { return current(index).group(); }
    QStringList headerOf(int index) const { return current(index).header(); }

    // The value decoded to text, still escaped, as the reader decodes it.
    QString text(int index) const
    {
        const VCardLine& line = current(index);
        const VCardLine::Parameters parameters = VCardLine::parameters(line.header(), QString());
        QByteArray bytes = line.value();
        if (parameters.encoding == u"B" || parameters.encoding == u"BASE64")
            bytes = QByteArray::fromBase64(bytes.replace(' ', ""));
        else if (parameters.encoding == u"QUOTED-PRINTABLE")
            bytes = VCardLine::quotedPrintableDecoded(bytes);
        QStringDecoder decoder = parameters.charset.isEmpty()
                                     ? QStringDecoder(QStringDecoder::Utf8)
                                     : QStringDecoder(parameters.charset.toLatin1().constData());
        return decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes);
    }
    QString unescapedText(int index) const { return VCardLine::unescaped(text(index), version21()); }

    // Gives the property a new value, keeping its group and parameters but those
    // of the old value's encoding and any the caller names.
    void setValue(int index, const QString& value, const std::function<bool(const QString&)>& dropped = {})
    {
        const VCardLine& line = current(index);
        const qsizetype colon = VCardLine::unquotedColon(line.bytes);
        QStringList header = VCardLine::splitUnquoted(QString::fromUtf8(line.bytes.left(colon)), u';');
        QStringList kept{header.takeFirst()};
        for (const QString& parameter : std::as_const(header))
            if (!isEncodingParameter(parameter) && !(dropped && dropped(parameter)))
                kept << parameter;
        replace(index, kept.join(u';') + u':' + value);
    }
    void replace(int index, const QString& line)
    {
        m_lines[index].written = line.toUtf8();
        m_lines[index].name = current(index).name();
    }
    void remove(int index) { m_lines[index].removed = true; }
    // Adds a property at the end of the card, before END:VCARD.
    void add(const QString& line) { insert(m_lines.size() - 1, line); }
    // Adds a property before the line at `index`; the indices of the lines after it grow by one.
    void insert(int index, const QString& line)
    {
        m_lines.insert(index, {{}, line.toUtf8(), false, false, {}});
        m_lines[index].name = current(index).name();
    }

    // The one property of this program of that name: written, or removed when `value` is none.
    void setOwnProperty(const QString& name, const std::optional<QString>& value)
    {
        const QList<int> found = indices(name);
        for (qsizetype i = value ? 1 : 0; i < found.size(); ++i)
            remove(found[i]);
        if (value && found.isEmpty())
            add(name + u':' + *value);
        else if (value)
            replace(found.constFirst(), name + u':' + *value);
    }

    // Removes a property, and the labels of its item group when nothing else is in it.
    void removeWithGroup(int index)
    {
        const QString group = groupOf(index).toLower();
        remove(index);
        if (group.isEmpty())
            return;
        QList<int> labels;
        for (const int other : indices()) {
            if (groupOf(other).toLower() != group)
                continue;
            if (nameOf(other) != u"X-ABLABEL")
                return;
            labels << other;
        }
        for (const int label : labels)
            remove(label);
    }

    QByteArray bytes() const
    {
        QByteArray result;
        for (const Line& line : m_lines) {
            if (line.removed)
                continue;
            if (!line.written.isNull())
                result += VCardLine::folded(line.written);
            else
                result += line.read.physical.join(LineEnd) + LineEnd;
        }
        return result;
    }

private:
    struct Line
    {
        VCardLine read;
        QByteArray written; // null while the line is as read
        bool removed = false;
        bool nested = false; // within an object nested in the card, which no property of it is
        QString name;        // kept, as the card is searched by name often
    };

    VCardLine current(int index) const
    {
        const Line& line = m_lines[index];
        if (line.written.isNull())
            return line.read;
        return {0, line.written, {line.written}};
    }

    QList<Line> m_lines;
    QString m_versionText;
};

// Which TEL of the card gave each number column, found as the reader finds it:
// in order, by its types or its item group's label, the first number of a kind
// taking its column.
// The number a TEL holds, as the reader takes it: a tel: URI as people read it.
QString telephoneNumber(const CardLines& card, int index)
{
    const QString number = card.unescapedText(index);
    return number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive) ? VCardMapping::numberOfUri(number)
                                                                          : number;
}

QHash<QString, int> telephoneLines(const CardLines& card)
{
    QHash<QString, QString> groupLabels;
    for (const int index : card.indices(QStringLiteral("X-ABLABEL")))
        if (!card.groupOf(index).isEmpty())
            groupLabels.insert(card.groupOf(index).toLower(),
                               VCardMapping::readableLabel(VCardLine::unescaped(card.text(index), false)));
    QHash<QString, int> lines;
    for (const int index : card.indices(QStringLiteral("TEL"))) {
        if (telephoneNumber(card, index).isEmpty())
            continue;
        const QString column =
            VCardMapping::telephoneColumn(VCardLine::parameters(card.headerOf(index), QString()).types,
                                          groupLabels.value(card.groupOf(index).toLower()));
        if (!column.isEmpty() && !lines.contains(column))
            lines.insert(column, index);
    }
    return lines;
}

// The organisation as the reader takes it: the first unit with text of the first ORG that has one.
QString organisation(const CardLines& card, int* line = nullptr)
{
    for (const int index : card.indices(QStringLiteral("ORG")))
        for (const QString& unit : VCardLine::splitEscaped(card.text(index), u';'))
            if (const QString text = VCardLine::unescaped(unit, card.version21()).trimmed();
                !text.isEmpty()) {
                if (line)
                    *line = index;
                return text;
            }
    return {};
}

// The ORG whose first unit is the factory: the one the organisation comes from, else the first.
int factoryLine(const CardLines& card)
{
    int line = -1;
    organisation(card, &line);
    return line >= 0 ? line : card.find(QStringLiteral("ORG"));
}

// This program's own properties that no longer describe the card: each is written
// only beside the standard property it stands in for, with a value that agrees
// with it, so one that disagrees was left behind when a phone changed that
// property (a number, the organisation, the street), and the phone's change counts.
QStringList staleProperties(const CardLines& card, const ContactRecord& record)
{
    QStringList stale;
    const QHash<QString, int> telephones = telephoneLines(card);
    for (const ContactColumn& column : VCardMapping::telephoneColumns()) {
        const QString name = VCardMapping::TypedProperty + column.vCardType;
        const int typed = card.find(name);
        // Empty, it says that the number of its kind on the card is not the column's.
        if (typed < 0 || card.unescapedText(typed).isEmpty())
            continue;
        const int line = telephones.value(column.name, -1);
        if ((line < 0 ? QString() : telephoneNumber(card, line)) !=
            VCardMapping::dialledNumber(column, record))
            stale << name;
    }
    const QString factoryProperty = ContactColumns::column(ContactColumns::Factory).vCardProperty;
    if (card.find(factoryProperty) >= 0) {
        const int org = factoryLine(card);
        const QString unit = org < 0 ? QString() : VCardLine::splitEscaped(card.text(org), u';').constFirst();
        if (VCardLine::unescaped(unit, card.version21()).trimmed() !=
            record.text(columnName(ContactColumns::Factory)).trimmed())
            stale << factoryProperty;
    }
    if (card.find(VCardMapping::StreetProperty) >= 0) {
        const int adr = card.find(QStringLiteral("ADR"));
        const QStringList street = VCardMapping::streetLines(record);
        // Compared unescaped: a phone that writes the card anew may escape otherwise.
        const QString written = adr < 0 ? QString() : VCardLine::splitEscaped(card.text(adr), u';').value(2);
        if (VCardLine::unescaped(written, card.version21()) != street.join(u'\n'))
            stale << VCardMapping::StreetProperty;
    }
    return stale;
}

// The contact a card gives; this program's properties that no longer describe it are
// taken off `lines`, which the contact is then read from.
ContactRecord fieldsOf(CardLines& lines)
{
    ParsedContacts parsed = VCardFormat::read(lines.bytes());
    if (parsed.records.size() != 1)
        notOneCard(parsed.problems.isEmpty() ? QStringLiteral("it holds no contact.")
                                             : parsed.problems.join(u'\n'));
    ContactRecord record = parsed.records.takeFirst();
    if (const QStringList stale = staleProperties(lines, record); !stale.isEmpty()) {
        for (const QString& name : stale)
            lines.setOwnProperty(name, std::nullopt);
        return fieldsOf(lines);
    }
    if (lines.find(ContactColumns::column(ContactColumns::Factory).vCardProperty) < 0)
        record.texts[columnName(ContactColumns::Factory)] = organisation(lines);
    return record;
}

// Writes the directory's columns into a card, each only where it differs from what the card gives.
class Merge
{
public:
    Merge(CardLines& card, const ContactRecord& before, const ContactRecord& record)
        : m_card(card), m_before(before), m_record(record)
    {
    }

    void name()
    {
        if (!changed(ContactColumns::Name))
            return;
        const QString name = m_record.text(columnName(ContactColumns::Name));
        setOrAdd(QStringLiteral("FN"), VCardLine::escaped(name));
        setOrAdd(QStringLiteral("N"), VCardMapping::structuredName(name));
    }

    void telephones()
    {
        const bool prefixChanged = changed(ContactColumns::Pish);
        if (prefixChanged) {
            const QString prefix = m_record.text(columnName(ContactColumns::Pish));
            m_card.setOwnProperty(propertyOf(ContactColumns::Pish),
                                  prefix.isEmpty() ? std::nullopt
                                                   : std::optional(VCardLine::escaped(prefix)));
        }
        for (const ContactColumn& column : VCardMapping::telephoneColumns()) {
            const QString typed = m_record.text(column.name);
            const bool landline = column.name != columnName(ContactColumns::Mobil);
            if (typed == m_before.text(column.name) && !(prefixChanged && landline && !typed.isEmpty()))
                continue;
            const QString number = VCardMapping::dialledNumber(column, m_record);
            const QString typedProperty = VCardMapping::TypedProperty + column.vCardType;
            int line = telephoneLines(m_card).value(column.name, -1);
            // An empty typed number says that the number of this kind on the card is another
            // one the phone kept: a number the directory gives again goes in front of it.
            const int typedLine = m_card.find(typedProperty);
            int before = -1;
            if (typedLine >= 0 && m_card.unescapedText(typedLine).isEmpty())
                before = std::exchange(line, -1);
            const QString newLine =
                QStringLiteral("TEL;TYPE=%1:%2").arg(typeWord(column.vCardType), VCardLine::escaped(number));
            if (number.isEmpty() && line >= 0)
                m_card.removeWithGroup(line);
            else if (line >= 0)
                setNumber(line, number);
            else if (!number.isEmpty() && before >= 0)
                m_card.insert(before, newLine);
            else if (!number.isEmpty())
                m_card.add(newLine);
            std::optional<QString> typedValue;
            if (number != typed && !typed.isEmpty())
                typedValue = VCardLine::escaped(typed);
            else if (number.isEmpty() && telephoneLines(m_card).contains(column.name))
                typedValue = QString(); // another number of that kind stays, which is not the column's
            m_card.setOwnProperty(typedProperty, typedValue);
        }
    }

    // The first ADR's street, locality and postal code; its other parts and parameters stay.
    void address()
    {
        const QList<ContactColumns::Id> columns{ContactColumns::Ad1, ContactColumns::Ad2, ContactColumns::Ad3,
                                                ContactColumns::City, ContactColumns::Postcod};
        if (std::none_of(columns.begin(), columns.end(),
                         [this](ContactColumns::Id id) { return changed(id); }))
            return;
        const QStringList lines = VCardMapping::streetLines(m_record);
        QStringList street;
        for (const QString& line : lines)
            street << VCardLine::escaped(line);
        const QString city = VCardLine::escaped(m_record.text(columnName(ContactColumns::City)));
        const QString postcode = VCardLine::escaped(m_record.text(columnName(ContactColumns::Postcod)));
        const int adr = m_card.find(QStringLiteral("ADR"));
        bool extendedKept = false;
        if (adr >= 0) {
            QStringList parts = VCardLine::splitEscaped(m_card.text(adr), u';');
            while (parts.size() < 7)
                parts << QString();
            parts[2] = street.join(QStringLiteral("\\n"));
            parts[3] = city;
            parts[5] = postcode;
            extendedKept = !VCardLine::unescaped(parts[1], m_card.version21()).trimmed().isEmpty();
            if (parts.join(QString()).isEmpty())
                m_card.remove(adr);
            else
                m_card.setValue(adr, parts.join(u';'));
        } else if (!(street.join(QString()) + city + postcode).isEmpty()) {
            m_card.add(QStringLiteral("ADR;TYPE=%1:;;%2;%3;;%4;")
                           .arg(typeWord(QStringLiteral("HOME")), street.join(QStringLiteral("\\n")), city,
                                postcode));
        }
        // The extended part would add lines of its own to those the street gives.
        const bool streetNeeded = extendedKept || !VCardMapping::streetComesBack(m_record, lines);
        m_card.setOwnProperty(VCardMapping::StreetProperty,
                              streetNeeded ? std::optional(VCardMapping::streetValue(m_record))
                                           : std::nullopt);
    }

    // ORG's first unit; X-PHONEBOOK-FACTORY only where ORG does not give the factory back.
    void factory()
    {
        if (!changed(ContactColumns::Factory))
            return;
        const QString factory = m_record.text(columnName(ContactColumns::Factory));
        const int org = factoryLine(m_card);
        if (org >= 0) {
            QStringList units = VCardLine::splitEscaped(m_card.text(org), u';');
            units[0] = VCardLine::escaped(factory);
            if (units.join(QString()).isEmpty())
                m_card.remove(org);
            else
                m_card.setValue(org, units.join(u';'));
        } else if (!factory.isEmpty()) {
            m_card.add(QStringLiteral("ORG:") + VCardLine::escaped(factory));
        }
        m_card.setOwnProperty(propertyOf(ContactColumns::Factory),
                              organisation(m_card) == factory ? std::nullopt
                                                              : std::optional(VCardLine::escaped(factory)));
    }

    // The first category that is no system label is the group; the others stay.
    void group()
    {
        if (m_record.groupCode != m_before.groupCode)
            m_card.setOwnProperty(propertyOf(ContactColumns::Code),
                                  m_record.groupCode ? std::optional(QString::number(*m_record.groupCode))
                                                     : std::nullopt);
        if (m_record.groupName == m_before.groupName)
            return;
        const QString group = VCardLine::escaped(m_record.groupName);
        const QList<int> lines = m_card.indices(QStringLiteral("CATEGORIES"));
        for (const int line : lines) {
            QStringList parts = VCardLine::splitEscaped(m_card.text(line), u',');
            for (qsizetype i = 0; i < parts.size(); ++i) {
                const QString category = VCardLine::unescaped(parts[i], m_card.version21()).trimmed();
                if (category.isEmpty() || VCardMapping::isSystemLabel(category))
                    continue;
                if (group.isEmpty())
                    parts.removeAt(i);
                else
                    parts[i] = group;
                if (parts.join(QString()).isEmpty())
                    m_card.remove(line);
                else
                    m_card.setValue(line, parts.join(u','));
                return;
            }
        }
        if (group.isEmpty())
            return;
        if (lines.isEmpty())
            m_card.add(QStringLiteral("CATEGORIES:") + group);
        else
            m_card.setValue(lines.constFirst(), m_card.text(lines.constFirst()) + u',' + group);
    }

    // REV as this program writes it; a vCard 4.0 card has its timestamp in the basic format.
    void revision(const QDateTime& revised)
    {
        if (!revised.isValid())
            return;
        const QDateTime utc = revised.toUTC();
        const QString stamp = m_card.version4() ? utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
                                                : utc.toString(Qt::ISODate);
        setOrAdd(QStringLiteral("REV"), stamp);
    }

private:
    static QString propertyOf(ContactColumns::Id id) { return ContactColumns::column(id).vCardProperty; }

    bool changed(ContactColumns::Id id) const
    {
        return m_record.text(columnName(id)) != m_before.text(columnName(id));
    }

    // vCard 4.0 writes its TYPE values in lower case.
    QString typeWord(const QString& type) const { return m_card.version4() ? type.toLower() : type; }

    void setOrAdd(const QString& name, const QString& value)
    {
        const int line = m_card.find(name);
        if (line < 0)
            m_card.add(name + u':' + value);
        else
            m_card.setValue(line, value);
    }

    // A number written as a tel: URI stays one where it can; where it cannot, it becomes text.
    void setNumber(int line, const QString& number)
    {
        const QStringList header = m_card.headerOf(line);
        const bool uri = m_card.text(line).startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive) ||
                         std::any_of(header.cbegin(), header.cend(), isUriValueParameter);
        if (const std::optional<QString> asUri = uri ? telUri(number) : std::nullopt)
            m_card.setValue(line, *asUri);
        else
            m_card.setValue(line, VCardLine::escaped(number), isUriValueParameter);
    }

    CardLines& m_card;
    const ContactRecord& m_before;
    const ContactRecord& m_record;
};

} // namespace

ContactRecord VCardMerge::fields(const QByteArray& card)
{
    CardLines lines(card);
    return fieldsOf(lines);
}

QByteArray VCardMerge::merged(const QByteArray& card, const ContactRecord& record, const QDateTime& revised)
{
    CardLines lines(card);
    const ContactRecord before = fieldsOf(lines);
    Merge merge(lines, before, record);
    merge.name();
    merge.telephones();
    merge.address();
    merge.factory();
    merge.group();
    merge.revision(revised);
    return lines.bytes();
}
