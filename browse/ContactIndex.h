#pragma once

#include "QueryDataset.h"
#include "Snapshot.h"

#include <QObject>
#include <QStringList>
#include <optional>
#include <vector>

class Connection;

// Every contact in Persian order, kept in memory so that the name search and the
// show-all buttons answer a key at once: it lists the rows their statement would
// give by filtering the whole list, instead of sorting the file's rows anew for
// every key. The list is read again whenever the file has changed since, by this
// program or any other, so what it answers is always what SQLite would give.
class ContactIndex : public QObject
{
    Q_OBJECT

public:
    ContactIndex(Connection& connection, QObject* parent = nullptr);

    // The rows of a name-search or show-all statement; nothing for any other.
    std::optional<Snapshot> answer(const QStringList& statement);

private:
    // Reads every contact again when the file changed since the last reading.
    void refresh();
    qint64 fileVersion() const;

    Connection& m_connection;
    QueryDataset m_contacts;
    qint64 m_readVersion = -1;
    qint64 m_readChanges = -1;
    // m_contacts' rows in ascending Row.
    std::vector<int> m_byRow;
};
