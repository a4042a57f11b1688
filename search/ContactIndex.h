#pragma once

#include "store/Snapshot.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class Connection;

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

    // The rows of a name-search or show-all statement; nothing for any other,
    // or while the contacts are being read again.
    std::optional<Snapshot> answer(const QStringList& statement);
    // The statement is one that the contacts in memory answer once they are read.
    bool answers(const QStringList& statement) const;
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
        std::vector<int> byRow; // positions in byName, in ascending Row
        int nameColumn = -1;
        std::vector<int> numberColumns;
        // For each row: its name as the search compares it (empty for none), and the
        // digits of its four numbers, each run ended by a blank.
        std::vector<std::string> foldedNames;
        std::vector<bool> hasName;
        std::vector<std::string> numberDigits;
        bool answersNameSearch = false;
        // Every contact of every group with its group's name, as the group search lists
        // them; answered only while SQLite runs the group search as it runs this.
        Snapshot groupMembers;
        int groupNameColumn = -1;
        bool answersGroupSearch = false;
    };

    static std::optional<Snapshot> groupSearchAnswer(const Contacts& contacts, const QString& typed);
    static std::shared_ptr<Contacts> read(const QString& location);
    void finishReading(std::shared_ptr<Contacts> contacts, QByteArray state);

    Connection& m_connection;
    std::shared_ptr<Contacts> m_contacts;
    // The store's change stamp when the contacts were read.
    QByteArray m_contactsState;
    std::thread m_reader;
    bool m_reading = false;
};
