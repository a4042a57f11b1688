#pragma once

#include "exchange/ContactRecord.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class Connection;
class GroupDirectory;

// A contact that was synced, as the last sync left it.
struct SyncedCard
{
    QString href;
    qint64 row = 0;
    QString uid;
    QString etag;
    QString fields; // SyncStore::digest of the contact's columns then
    QString name;
};

// The directory's side of a sync: its contacts and the sync's own tables,
// written together in transactions of a few writes each, so that a sync broken
// off keeps every write it made together with the state that tells of it. Each
// write of a contact is checked against the row as it is at that moment: a row
// another desk changed or deleted since the sync read it is left alone, for the
// next sync to find.
class SyncStore
{
public:
    explicit SyncStore(Connection& connection);
    ~SyncStore();
    SyncStore(const SyncStore&) = delete;
    SyncStore& operator=(const SyncStore&) = delete;

    // The state the last sync with `book` left: its token and its cards by href.
    // The state of another address book is forgotten.
    struct State
    {
        QString token;
        QHash<QString, SyncedCard> cards;
    };
    State load(const QUrl& book);

    // What tells one version of a contact's columns and group from another.
    static QString digest(const ContactRecord& record);

    // Adds the contact of a card; a card without a category goes to `fallbackGroup`.
    // Returns the contact as stored, with its Row.
    ContactRecord addContact(const ContactRecord& fields, const QString& fallbackGroup);
    // Writes the columns of `fields` over the contact `current`, which keeps its
    // group when the card names none. Returns the contact as stored, or nothing when
    // the row is no longer as `current` was.
    std::optional<ContactRecord> changeContact(const ContactRecord& current, const ContactRecord& fields);
    // Deletes the contact `current`, unless its row is no longer as it was.
    bool deleteContact(const ContactRecord& current);

    void remember(const SyncedCard& card);
    void forget(const QString& href);
    // Keeps a phone's version of a contact that the directory's version replaced.
    void keepConflict(const QString& name, const QByteArray& card);
    void saveToken(const QUrl& book, const QString& token);

    // Commits what was written so far: after a failure of the server too, since what
    // the server was told stays told.
    void commit();
    // Undoes what was written since the last commit, after a failure of the store
    // itself, which may have left a contact without the state that tells of it.
    void rollBack();

private:
    void begin();
    void written();
    bool unchanged(const ContactRecord& current);
    ContactRecord stored(qint64 row) const;

    Connection& m_connection;
    std::unique_ptr<GroupDirectory> m_groups;
    int m_pending = 0;
};
