#include "search/ContactIndex.h"

#include "search/SearchStatements.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/PersianText.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace {

// The statement of the show-all-by-name button with the row identity first, as the
// search's query reads it. A server leaves the order of equal names open: there
// they come in Row order, as from a file.
constexpr const char* EveryContactByName = "select _rowid_, * from phone order by name collate nocase";
constexpr const char* EveryContactByNameOnServer =
    "select _rowid_, * from phone order by name collate nocase, _rowid_";
const QStringList NumberColumns{QStringLiteral("Home"), QStringLiteral("Company"), QStringLiteral("Fax"),
                                QStringLiteral("Mobil")};

// A cell as SQLite hands it to a function: text as stored, a number as its
// digits (kept in spare while it is read).
std::string_view cellText(const Snapshot& rows, int row, int column, QByteArray& spare)
{
    const std::string_view text = rows.utf8(row, column);
    if (!text.empty())
        return text;
    spare = rows.text(row, column).toUtf8();
    return std::string_view(spare.constData(), size_t(spare.size()));
}

// The steps SQLite takes for a statement.
QStringList queryPlan(const Connection& db, const QString& statement)
{
    QStringList steps;
    try {
        Statement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
        while (plan.step())
            steps << plan.text(3);
    } catch (const DatabaseError&) {
        // No plan: the statement is not taken as it stands.
    }
    return steps;
}

// Reads every row of statement into rows, without row identities.
bool readAll(const Connection& db, const QString& statement, Snapshot& rows, int& nameColumn)
{
    try {
        Statement read(db, statement);
        rows = Snapshot(read.columnCount());
        // The group's name: the second column, Grp.Name.
        nameColumn = 1;
        while (read.step())
            rows.appendFromStatement(read, 0, 0);
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

} // namespace

ContactIndex::ContactIndex(Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("ContactIndex"));
}

ContactIndex::~ContactIndex()
{
    if (m_reader.joinable())
        m_reader.join();
}

void ContactIndex::waitForReading()
{
    while (m_reader.joinable()) {
        m_reader.join();
        // Takes over what was read; that may start another reading.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

bool ContactIndex::holdsCurrentContacts() const
{
    if (!m_contacts)
        return false;
    const QByteArray state = m_connection.changeStamp();
    return !state.isEmpty() && state == m_contactsState;
}

std::shared_ptr<ContactIndex::Contacts> ContactIndex::read(const QString& location)
{
    Connection db;
    try {
        db.open(location, Connection::Access::ReadOnly);
    } catch (const DatabaseError&) {
        return nullptr;
    }
    const bool server = db.isServer();
    std::shared_ptr<Contacts> contacts;
    try {
        Statement statement(db, QString::fromUtf8(server ? EveryContactByNameOnServer : EveryContactByName));
        contacts = std::make_shared<Contacts>();
        // A server's table ends with its row identity, which the search's rows leave out.
        int columns = statement.columnCount() - 1;
        while (columns > 0 && statement.columnName(columns) == QLatin1String("_rowid_"))
            --columns;
        contacts->byName = Snapshot(columns);
        for (int c = 0; c < columns; ++c) {
            const QString name = statement.columnName(c + 1);
            if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                contacts->nameColumn = c;
            for (const QString& number : NumberColumns) {
                if (name.compare(number, Qt::CaseInsensitive) == 0)
                    contacts->numberColumns.push_back(c);
            }
        }
        while (statement.step())
            contacts->byName.appendFromStatement(statement, 1, statement.integer(0));
        if (contacts->nameColumn < 0 || contacts->numberColumns.size() != size_t(NumberColumns.size()))
            contacts.reset();
    } catch (const DatabaseError&) {
        contacts.reset();
    }
    if (contacts && server) {
        // A server gives equal names in any order, so any order of them is its answer.
        contacts->answersNameSearch = true;
        contacts->answersGroupSearch =
            readAll(db, SearchStatements::everyGroupMember().join(QStringLiteral("\r\n")),
                    contacts->groupMembers, contacts->groupNameColumn);
    } else if (contacts) {
        // Contacts sharing a name come in the order of SQLite's steps: a search is
        // answered only while SQLite takes the same steps for it as for the whole list.
        const QString everyContact = SearchStatements::allByName().join(QStringLiteral("\r\n"));
        contacts->answersNameSearch =
            queryPlan(db, everyContact) ==
            queryPlan(db, SearchStatements::byName(QStringLiteral("1")).join(QStringLiteral("\r\n")));
        // The group search lists its rows in the order SQLite's steps give them: they
        // are answered from memory only while the whole list is read with the same steps.
        const QString everyMember = SearchStatements::everyGroupMember().join(QStringLiteral("\r\n"));
        const QString oneSearch =
            SearchStatements::byGroupName(QStringLiteral("x")).join(QStringLiteral("\r\n"));
        contacts->answersGroupSearch =
            queryPlan(db, everyMember) == queryPlan(db, oneSearch) &&
            readAll(db, everyMember, contacts->groupMembers, contacts->groupNameColumn);
    }
    db.close();
    if (contacts) {
        const Snapshot& rows = contacts->byName;
        QByteArray spare;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const bool named = !rows.isNull(row, contacts->nameColumn);
            contacts->hasName.push_back(named);
            contacts->foldedNames.push_back(
                named ? PersianText::folded(cellText(rows, row, contacts->nameColumn, spare))
                      : std::string());
            std::string digits;
            for (const int column : contacts->numberColumns) {
                if (!rows.isNull(row, column))
                    digits += PersianText::digitsOf(cellText(rows, row, column, spare));
                digits += ' ';
            }
            contacts->numberDigits.push_back(std::move(digits));
        }
        contacts->byRow.resize(size_t(rows.rowCount()));
        std::iota(contacts->byRow.begin(), contacts->byRow.end(), 0);
        std::sort(contacts->byRow.begin(), contacts->byRow.end(),
                  [&rows](int a, int b) { return rows.rowId(a) < rows.rowId(b); });
    }
    return contacts;
}

bool ContactIndex::keepsContacts() const
{
    return m_connection.isOpen();
}

void ContactIndex::prepare()
{
    if (m_reading || !keepsContacts())
        return;
    const QByteArray state = m_connection.changeStamp();
    // Read already, or a reading of this very state failed: the statements run on the store.
    // In a state that cannot be told, they run on the store too.
    if (state == m_contactsState || state.isEmpty())
        return;
    if (m_reader.joinable())
        m_reader.join();
    m_reading = true;
    const QString path = m_connection.path();
    // Taken before the reading starts: the rows read are at least this new, so they
    // are used only while the file is still in this state.
    m_reader = std::thread([this, path, state] {
        std::shared_ptr<Contacts> contacts = read(path);
        QMetaObject::invokeMethod(
            this, [this, contacts, state] { finishReading(contacts, state); }, Qt::QueuedConnection);
    });
}

void ContactIndex::finishReading(std::shared_ptr<Contacts> contacts, QByteArray state)
{
    m_reading = false;
    m_contacts = std::move(contacts);
    m_contactsState = state;
    emit contactsRead();
    // Changed again while it was read: read once more.
    if (m_contacts)
        prepare();
}

std::optional<Snapshot> ContactIndex::groupSearchAnswer(const Contacts& contacts, const QString& typed)
{
    if (!contacts.answersGroupSearch)
        return std::nullopt;
    // grp.name like '%typed%': a few groups' names, each compared once.
    const Snapshot& members = contacts.groupMembers;
    const QByteArray pattern = (QLatin1Char('%') + typed + QLatin1Char('%')).toUtf8();
    const PersianText::Pattern groupName(std::string_view(pattern.constData(), size_t(pattern.size())));
    std::unordered_map<std::string_view, bool> matched;
    std::vector<int> listed;
    QByteArray spare;
    for (int row = 0; row < members.rowCount(); ++row) {
        if (members.isNull(row, contacts.groupNameColumn))
            continue;
        const std::string_view name = members.utf8(row, contacts.groupNameColumn);
        bool found;
        if (name.empty()) {
            found = groupName.matches(cellText(members, row, contacts.groupNameColumn, spare));
        } else {
            auto known = matched.find(name);
            if (known == matched.end())
                known = matched.emplace(name, groupName.matches(name)).first;
            found = known->second;
        }
        if (found)
            listed.push_back(row);
    }
    return Snapshot::subset(members, listed);
}

bool ContactIndex::answers(const QStringList& statement) const
{
    return keepsContacts() && SearchStatements::recognize(statement).has_value();
}

std::optional<Snapshot> ContactIndex::answer(const QStringList& statement)
{
    const std::optional<SearchStatements::Recognized> recognized = SearchStatements::recognize(statement);
    if (!recognized || !keepsContacts())
        return std::nullopt;
    if (!holdsCurrentContacts()) {
        prepare();
        return std::nullopt;
    }
    const Contacts& contacts = *m_contacts;
    const Snapshot& rows = contacts.byName;
    using Kind = SearchStatements::Recognized::Kind;
    if (recognized->kind == Kind::AllByRow)
        return Snapshot::subset(rows, contacts.byRow);
    if (recognized->kind == Kind::ByGroupName)
        return groupSearchAnswer(contacts, recognized->typedName);
    std::vector<int> listed;
    if (recognized->kind == Kind::ByName && !contacts.answersNameSearch)
        return std::nullopt;
    if (recognized->kind == Kind::AllByName) {
        listed.resize(size_t(rows.rowCount()));
        std::iota(listed.begin(), listed.end(), 0);
        return Snapshot::subset(rows, listed);
    }

    // name like '%typed%', and for a typed number: or digits(number) like '%digits%'.
    const QString& typed = recognized->typedName;
    const bool wildcards = typed.contains(QLatin1Char('%')) || typed.contains(QLatin1Char('_'));
    const QByteArray pattern = (QLatin1Char('%') + typed + QLatin1Char('%')).toUtf8();
    const PersianText::Pattern name(std::string_view(pattern.constData(), size_t(pattern.size())));
    // Without wildcards, each blank-free piece of the typed text stands whole in the
    // folded name of a contact it finds; only a typed blank needs the full comparison.
    const QByteArray typedUtf8 = typed.toUtf8();
    const std::string foldedTyped =
        PersianText::folded(std::string_view(typedUtf8.constData(), size_t(typedUtf8.size())));
    std::vector<std::string> pieces;
    for (const QString& piece :
         QString::fromStdString(foldedTyped).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        pieces.push_back(piece.toStdString());
    const bool blanks = foldedTyped.find(' ') != std::string::npos;
    auto nameMatches = [&](int row, QByteArray& spare) {
        if (!contacts.hasName[size_t(row)])
            return false;
        if (wildcards)
            return name.matches(cellText(rows, row, contacts.nameColumn, spare));
        const std::string& foldedName = contacts.foldedNames[size_t(row)];
        if (!blanks)
            return foldedName.find(foldedTyped) != std::string::npos;
        for (const std::string& piece : pieces) {
            if (foldedName.find(piece) == std::string::npos)
                return false;
        }
        return name.matches(cellText(rows, row, contacts.nameColumn, spare));
    };
    const std::string number = recognized->typedNumber.toStdString();
    QByteArray spare;
    for (int row = 0; row < rows.rowCount(); ++row) {
        bool found = nameMatches(row, spare);
        if (!found && !number.empty())
            found = contacts.numberDigits[size_t(row)].find(number) != std::string::npos;
        if (found)
            listed.push_back(row);
    }
    return Snapshot::subset(rows, listed);
}
