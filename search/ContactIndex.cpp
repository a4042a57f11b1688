#include "search/ContactIndex.h"

#include "data/ContactColumns.h"
#include "search/SearchQuery.h"
#include "search/SearchStatements.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/PersianText.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <algorithm>
#include <malloc.h>
#include <numeric>
#include <unordered_map>

namespace {

// The order of the show-all-by-name button, as the search's query reads it: equal names
// in Row order. Only the row identities are sorted, not every column of every row.
constexpr const char* EveryContactByName = "select _rowid_ from phone order by name collate nocase, row";
// Every contact in the order of its row identity, which a file keeps without sorting.
constexpr const char* EveryContactByRow = "select _rowid_, * from phone order by 1";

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

// The position of the column called name, or -1.
int columnNamed(const std::vector<Dataset::Column>& columns, const QString& name)
{
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    return -1;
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

std::optional<std::vector<int>> ContactIndex::namePlaces(const Snapshot& rows)
{
    if (!holdsCurrentContacts())
        return std::nullopt;
    const Contacts& contacts = *m_contacts;
    const auto rowIdOf = [&contacts](int place) { return contacts.byName.rowId(place); };
    std::vector<int> places;
    places.reserve(size_t(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row) {
        const qint64 id = rows.rowId(row);
        const auto found =
            std::lower_bound(contacts.byRow.begin(), contacts.byRow.end(), id,
                             [&](int place, qint64 wanted) { return rowIdOf(place) < wanted; });
        if (id == 0 || found == contacts.byRow.end() || rowIdOf(*found) != id)
            return std::nullopt;
        places.push_back(*found);
    }
    return places;
}

bool ContactIndex::holdsCurrentContacts() const
{
    return m_contacts && isCurrent(m_connection.changeStamp());
}

bool ContactIndex::isCurrent(const QByteArray& state) const
{
    return !state.isEmpty() && state == m_contactsState;
}

std::shared_ptr<ContactIndex::Contacts> ContactIndex::read(const QString& location,
                                                           std::shared_ptr<const Contacts> earlier)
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
        // The order and the rows are read in one transaction: they are of one state.
        db.execute(server ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                          : QStringLiteral("BEGIN"));
        std::vector<qint64> byName;
        Statement order(db, QString::fromUtf8(EveryContactByName));
        while (order.step())
            byName.push_back(order.integer(0));
        Statement statement(db, QString::fromUtf8(EveryContactByRow));
        contacts = std::make_shared<Contacts>();
        // A server's table ends with its row identity, which the search's rows leave out.
        int columns = statement.columnCount() - 1;
        while (columns > 0 && statement.columnName(columns) == QLatin1String("_rowid_"))
            --columns;
        contacts->byName = Snapshot(columns);
        contacts->contactShape = Dataset::shapeOf(statement, true);
        // The telephone numbers a typed number is looked for in.
        const QStringList numberNames = ContactColumns::telephoneNames();
        for (int c = 0; c < columns; ++c) {
            const QString name = statement.columnName(c + 1);
            if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                contacts->nameColumn = c;
            for (const QString& number : numberNames) {
                if (name.compare(number, Qt::CaseInsensitive) == 0)
                    contacts->numberColumns.push_back(c);
            }
        }
        // A row unchanged since the last reading keeps its block: only changed and new
        // rows take new memory, instead of a second copy of every contact.
        Snapshot byRow(columns);
        const Snapshot* earlierRows = earlier ? &earlier->byName : nullptr;
        size_t earlierPlace = 0;
        while (statement.step()) {
            const qint64 id = statement.integer(0);
            while (earlierRows && earlierPlace < earlier->byRow.size() &&
                   earlierRows->rowId(earlier->byRow[earlierPlace]) < id)
                ++earlierPlace;
            if (earlierRows && earlierPlace < earlier->byRow.size() &&
                earlierRows->rowId(earlier->byRow[earlierPlace]) == id)
                byRow.appendFromStatementSharing(statement, 1, id, *earlierRows,
                                                 earlier->byRow[earlierPlace]);
            else
                byRow.appendFromStatement(statement, 1, id);
        }
        // Each contact's place in name order; the rows by identity ascending.
        std::vector<int> places;
        places.reserve(byName.size());
        for (const qint64 id : byName) {
            int low = 0;
            int high = byRow.rowCount();
            while (low < high) {
                const int middle = (low + high) / 2;
                if (byRow.rowId(middle) < id)
                    low = middle + 1;
                else
                    high = middle;
            }
            if (low == byRow.rowCount() || byRow.rowId(low) != id)
                throw DatabaseError(QStringLiteral("the contacts changed while read"));
            places.push_back(low);
        }
        if (places.size() != size_t(byRow.rowCount()))
            throw DatabaseError(QStringLiteral("the contacts changed while read"));
        contacts->byName = Snapshot::subset(byRow, places);
        contacts->byRow.resize(places.size());
        for (size_t place = 0; place < places.size(); ++place)
            contacts->byRow[size_t(places[place])] = int(place);
        if (contacts->nameColumn < 0 || contacts->numberColumns.size() != size_t(numberNames.size()))
            contacts.reset();
    } catch (const DatabaseError&) {
        contacts.reset();
    }
    if (contacts && server) {
        // The server runs the same statements, equal names in Row order included.
        contacts->answersNameSearch = true;
        contacts->answersGroupSearch = readGroupMembers(
            db, SearchStatements::everyGroupMember().join(QStringLiteral("\r\n")), *contacts);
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
        contacts->answersGroupSearch = queryPlan(db, everyMember) == queryPlan(db, oneSearch) &&
                                       readGroupMembers(db, everyMember, *contacts);
    }
    db.close();
    if (contacts) {
        const Snapshot& rows = contacts->byName;
        QByteArray spare;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const bool named = !rows.isNull(row, contacts->nameColumn);
            contacts->hasName.push_back(named);
            contacts->foldedNames.add(
                named ? PersianText::folded(cellText(rows, row, contacts->nameColumn, spare))
                      : std::string());
            std::string digits;
            bool storedAsDigits = true;
            for (const int column : contacts->numberColumns) {
                if (!rows.isNull(row, column)) {
                    const std::string own = PersianText::digitsOf(cellText(rows, row, column, spare));
                    storedAsDigits = storedAsDigits && own == rows.utf8(row, column);
                    digits += own;
                }
                digits += ' ';
            }
            // Numbers stored as their bare digits are searched where they are stored.
            contacts->numbersStoredAsDigits.push_back(storedAsDigits);
            if (!storedAsDigits)
                contacts->numberDigits.emplace(row, std::move(digits));
        }
        contacts->foldedNames.bytes.shrink_to_fit();
    }
    return contacts;
}

bool ContactIndex::readGroupMembers(const Connection& db, const QString& statement, Contacts& contacts)
{
    try {
        Statement read(db, statement);
        contacts.memberShape = Dataset::shapeOf(read, false);
        const std::vector<Dataset::Column>& memberColumns = contacts.memberShape.columns;
        const std::vector<Dataset::Column>& contactColumns = contacts.contactShape.columns;
        // Each column but the group's name (the second, Grp.Name) is one of the
        // contact's own; its Row tells the contact.
        int rowColumn = -1;
        contacts.memberColumns.clear();
        for (int c = 0; c < int(memberColumns.size()); ++c) {
            if (c == GroupNameColumn) {
                contacts.memberColumns.push_back(-1);
                continue;
            }
            const QString& qualified = memberColumns[size_t(c)].name;
            const QString name = qualified.mid(qualified.lastIndexOf(QLatin1Char('.')) + 1);
            const int contactColumn = columnNamed(contactColumns, name);
            if (contactColumn < 0)
                return false;
            contacts.memberColumns.push_back(contactColumn);
            if (name.compare(QLatin1String("Row"), Qt::CaseInsensitive) == 0)
                rowColumn = c;
        }
        const int contactRowColumn = columnNamed(contactColumns, QStringLiteral("Row"));
        if (rowColumn < 0 || contactRowColumn < 0)
            return false;
        std::unordered_map<qint64, int> byRowNumber;
        const Snapshot& rows = contacts.byName;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QVariant number = rows.value(row, contactRowColumn);
            if (number.isNull() || !byRowNumber.emplace(number.toLongLong(), row).second)
                return false;
        }
        QHash<QString, int> groupNames;
        contacts.groupNames = Snapshot(1);
        while (read.step()) {
            const QVariant number = read.value(rowColumn);
            const auto contact = byRowNumber.find(number.toLongLong());
            if (number.isNull() || contact == byRowNumber.end())
                return false;
            // A group without a name is found by no search.
            const QVariant name = read.value(GroupNameColumn);
            if (name.isNull())
                continue;
            auto known = groupNames.constFind(name.toString());
            if (known == groupNames.constEnd()) {
                known = groupNames.insert(name.toString(), contacts.groupNames.rowCount());
                contacts.groupNames.append(0, {name});
            }
            contacts.groupMembers.push_back({contact->second, *known});
        }
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

bool ContactIndex::keepsContacts() const
{
    return m_connection.isOpen();
}

void ContactIndex::prepare()
{
    if (m_reading || !keepsContacts())
        return;
    prepare(m_connection.changeStamp());
}

void ContactIndex::prepare(const QByteArray& state)
{
    if (m_reading)
        return;
    // Read already, or a reading of this very state failed: the statements run on the store.
    // In a state that cannot be told, they run on the store too.
    if (state == m_contactsState || state.isEmpty())
        return;
    if (m_reader.joinable())
        m_reader.join();
    m_reading = true;
    const QString path = m_connection.path();
    std::shared_ptr<const Contacts> earlier = m_contacts;
    // Taken before the reading starts: the rows read are at least this new, so they
    // are used only while the file is still in this state.
    m_reader = std::thread([this, path, state, earlier = std::move(earlier)]() mutable {
        std::shared_ptr<Contacts> contacts = read(path, std::move(earlier));
        QMetaObject::invokeMethod(
            this, [this, contacts, state] { finishReading(contacts, state); }, Qt::QueuedConnection);
    });
}

void ContactIndex::finishReading(std::shared_ptr<Contacts> contacts, QByteArray state)
{
    m_reading = false;
    m_contacts = std::move(contacts);
    m_contactsState = state;
    // The reading sorted every contact in SQLite's memory, as a search statement run
    // meanwhile may have: the allocator keeps such freed pages unless asked.
    malloc_trim(0);
    emit contactsRead();
    // Changed again while it was read: read once more.
    if (m_contacts && keepsContacts())
        prepare(m_connection.changeStamp());
}

std::optional<Dataset::KnownRows> ContactIndex::groupSearchAnswer(const Contacts& contacts,
                                                                  const QString& typed)
{
    if (!contacts.answersGroupSearch)
        return std::nullopt;
    // grp.name like '%typed%': each group's name compared once.
    const QByteArray pattern = (QLatin1Char('%') + typed + QLatin1Char('%')).toUtf8();
    const PersianText::Pattern groupName(std::string_view(pattern.constData(), size_t(pattern.size())));
    std::vector<bool> found;
    QByteArray spare;
    for (int name = 0; name < contacts.groupNames.rowCount(); ++name)
        found.push_back(groupName.matches(cellText(contacts.groupNames, name, 0, spare)));
    // Only the rows listed are put together, from the contact and its group's name.
    Snapshot listed(int(contacts.memberColumns.size()));
    std::vector<Snapshot::CellSource> sources(contacts.memberColumns.size());
    for (const Contacts::Member& member : contacts.groupMembers) {
        if (!found[size_t(member.groupName)])
            continue;
        for (size_t c = 0; c < sources.size(); ++c) {
            const int column = contacts.memberColumns[c];
            sources[c] = column < 0 ? Snapshot::CellSource{&contacts.groupNames, member.groupName, 0}
                                    : Snapshot::CellSource{&contacts.byName, member.contact, column};
        }
        listed.appendCopied(0, sources);
    }
    return Dataset::KnownRows{std::move(listed), contacts.memberShape};
}

std::optional<Dataset::KnownRows> ContactIndex::answer(const SearchQuery& query)
{
    using Kind = SearchQuery::Kind;
    if (query.kind() == Kind::GroupAsContacts || !keepsContacts())
        return std::nullopt;
    // The one look at the store for the key: its change stamp.
    const QByteArray state = m_connection.changeStamp();
    if (!m_contacts || !isCurrent(state)) {
        prepare(state);
        return std::nullopt;
    }
    const Contacts& contacts = *m_contacts;
    const Snapshot& rows = contacts.byName;
    auto known = [&contacts](Snapshot listed) {
        return Dataset::KnownRows{std::move(listed), contacts.contactShape};
    };
    if (query.kind() == Kind::AllByRow)
        return known(Snapshot::subset(rows, contacts.byRow));
    if (query.kind() == Kind::ByGroupName)
        return groupSearchAnswer(contacts, query.typed());
    std::vector<int> listed;
    if (query.kind() == Kind::ByName && !contacts.answersNameSearch)
        return std::nullopt;
    if (query.kind() == Kind::AllByName) {
        listed.resize(size_t(rows.rowCount()));
        std::iota(listed.begin(), listed.end(), 0);
        return known(Snapshot::subset(rows, listed));
    }

    // name like '%typed%', and for a typed number: or digits(number) like '%digits%'.
    const QString& typed = query.typed();
    const bool wildcards = typed.contains(QLatin1Char('%')) || typed.contains(QLatin1Char('_'));
    const QByteArray pattern = (QLatin1Char('%') + typed + QLatin1Char('%')).toUtf8();
    const PersianText::Pattern name(std::string_view(pattern.constData(), size_t(pattern.size())));
    // Without wildcards, the folded typed text stands whole in the folded name of
    // a contact it finds.
    const QByteArray typedUtf8 = typed.toUtf8();
    const std::string foldedTyped =
        PersianText::folded(std::string_view(typedUtf8.constData(), size_t(typedUtf8.size())));
    auto nameMatches = [&](int row, QByteArray& spare) {
        if (!contacts.hasName[size_t(row)])
            return false;
        if (wildcards)
            return name.matches(cellText(rows, row, contacts.nameColumn, spare));
        return contacts.foldedNames[size_t(row)].find(foldedTyped) != std::string::npos;
    };
    const std::string number = SearchStatements::typedNumberDigits(typed).toStdString();
    QByteArray spare;
    for (int row = 0; row < rows.rowCount(); ++row) {
        bool found = nameMatches(row, spare);
        if (!found && !number.empty())
            found = contacts.numberFound(row, number);
        if (found)
            listed.push_back(row);
    }
    return known(Snapshot::subset(rows, listed));
}
