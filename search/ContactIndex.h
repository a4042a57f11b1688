#pragma once

#include "store/Dataset.h"
#include "store/Snapshot.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

class Connection;
class SearchQuery;

// Every contact in Persian order, kept in memory so that the name search, the
// group search and the show-all buttons answer a key at once: it lists the rows
// their statement would give by filtering the whole list, instead of sorting the
// store's rows anew for every key. The list is read on a thread of its own, with a
// connection of its own, whenever the file or the server has changed since the
// last reading, by this program or any other; until that reading is done the
// statement runs as usual. So what it answers is always what the store would
// give, and a change never holds up a key.
class ContactIndex : public QObject
{
    Q_OBJECT

public:
    ContactIndex(Connection& connection, QObject* parent = nullptr);
    ~ContactIndex() override;

    // The rows and columns the query's statement would give, from the contacts in
    // memory; nothing when they cannot tell them, or while the store has changed
    // since they were read (a reading then starts). Looks at the store once: its
    // change stamp.
    std::optional<Dataset::KnownRows> answer(const SearchQuery& query);
    // For each of rows' rows, its contact's place in Persian name order, the order
    // of the show-all-by-name button: a name sort without comparing a letter. Nothing
    // unless the contacts in memory are current and hold every row, by its identity.
    std::optional<std::vector<int>> namePlaces(const Snapshot& rows);
    // The contacts are being read again.
    bool isReading() const { return m_reading; }
    // Starts reading the contacts when the file changed since the last reading.
    void prepare();
    // Waits for a reading in progress, and any it started, to end.
    void waitForReading();
    // The contacts are read and the file has not changed since.
    bool holdsCurrentContacts() const;

signals:
    // A reading of the contacts has ended.
    void contactsRead();

private:
    bool keepsContacts() const;
    struct Contacts
    {
        Snapshot byName;
        Dataset::Shape contactShape;
        std::vector<int> byRow; // positions in byName, in ascending Row
        int nameColumn = -1;
        std::vector<int> numberColumns;
        // For each row: its name as the search compares it (empty for none). For the
        // few rows whose numbers are not all stored as their bare digits: the digits of
        // its four numbers, each run ended by a blank; the others are searched as stored.
        struct RowTexts
        {
            // Every row's text one after another, without a string of its own for each.
            std::string bytes;
            std::vector<quint32> ends;
            void add(std::string_view text)
            {
                bytes += text;
                ends.push_back(quint32(bytes.size()));
            }
            std::string_view operator[](size_t row) const
            {
                const quint32 begin = row ? ends[row - 1] : 0;
                return std::string_view(bytes).substr(begin, ends[row] - begin);
            }
        };
        RowTexts foldedNames;
        std::vector<bool> hasName;
        std::unordered_map<int, std::string> numberDigits;
        std::vector<bool> numbersStoredAsDigits;
        // Whether one of row's numbers holds the digits typed.
        bool numberFound(int row, std::string_view digits) const
        {
            if (!numbersStoredAsDigits[size_t(row)])
                return numberDigits.at(row).find(digits) != std::string::npos;
            for (const int column : numberColumns) {
                if (byName.utf8(row, column).find(digits) != std::string_view::npos)
                    return true;
            }
            return false;
        }
        bool answersNameSearch = false;
        // Every contact of every group, as the group search lists them: the contact's
        // position in byName and its group's name in groupNames. The group search's
        // rows are put together from them: for each of its columns, the contact's
        // column it shows, or -1 for the group's name. Answered only while SQLite
        // runs the group search as it runs the list of every member.
        struct Member
        {
            int contact;
            int groupName;
        };
        std::vector<Member> groupMembers;
        Snapshot groupNames;
        std::vector<int> memberColumns;
        Dataset::Shape memberShape;
        bool answersGroupSearch = false;
    };

    bool isCurrent(const QByteArray& state) const;
    // Starts reading the contacts unless they were read in this state.
    void prepare(const QByteArray& state);
    static std::optional<Dataset::KnownRows> groupSearchAnswer(const Contacts& contacts,
                                                               const QString& typed);
    // Reads every contact; the rows that earlier holds unchanged keep their blocks.
    static std::shared_ptr<Contacts> read(const QString& location, std::shared_ptr<const Contacts> earlier);
    // Reads who belongs to which group from the statement listing every member;
    // false when its rows cannot be told from the contacts read.
    static bool readGroupMembers(const Connection& db, const QString& statement, Contacts& contacts);
    // The group search's column holding the group's name, Grp.Name.
    static constexpr int GroupNameColumn = 1;
    void finishReading(std::shared_ptr<Contacts> contacts, QByteArray state);

    Connection& m_connection;
    std::shared_ptr<Contacts> m_contacts;
    // The store's change stamp when the contacts were read.
    QByteArray m_contactsState;
    std::thread m_reader;
    bool m_reading = false;
};
