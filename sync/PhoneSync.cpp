#include "sync/PhoneSync.h"

#include "exchange/ContactExchange.h"
#include "exchange/ContactIdentity.h"
#include "exchange/DirectoryIdentity.h"
#include "exchange/VCardFormat.h"
#include "exchange/VCardMerge.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "sync/CardDavClient.h"
#include "sync/CardDavError.h"
#include "sync/SyncError.h"
#include "sync/SyncLock.h"
#include "sync/SyncSettings.h"
#include "sync/SyncStore.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

namespace {

QString nameOf(const ContactRecord& record)
{
    return record.text(ContactColumns::name(ContactColumns::Name));
}

// The card's UID, from its unfolded lines.
QString uidOf(const QByteArray& card)
{
    static const QRegularExpression folding(QStringLiteral("\r?\n[ \t]"));
    static const QRegularExpression uid(QStringLiteral("^UID(;[^:]*)?:(.*?)\r?$"),
                                        QRegularExpression::MultilineOption |
                                            QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(card).replace(folding, QString());
    return uid.match(text).captured(2).trimmed();
}

// An href as the sync keeps it: its path decoded, since servers spell the same
// path in more ways than one ("@" or "%40") and the sync makes hrefs of its own.
QString decodedHref(const QString& href)
{
    return QUrl::fromPercentEncoding(href.toUtf8());
}

RemoteChanges decoded(RemoteChanges changes)
{
    for (RemoteCard& card : changes.changed)
        card.href = decodedHref(card.href);
    for (QString& href : changes.removed)
        href = decodedHref(href);
    return changes;
}

// The card holds the contact's columns as the directory has them; a card without
// a category says nothing about the group.
bool sameFields(const ContactRecord& card, const ContactRecord& contact)
{
    for (const QString& column : ContactRecord::textColumns())
        if (card.text(column) != contact.text(column))
            return false;
    return card.groupName.isEmpty() || card.groupName == contact.groupName;
}

// A contact found on both sides at its first sync takes from the card what it
// lacks, column by column; what it has stays.
ContactRecord filledFrom(ContactRecord contact, const ContactRecord& card)
{
    for (const QString& column : ContactRecord::textColumns())
        if (contact.text(column).isEmpty() && !card.text(column).isEmpty())
            contact.texts[column] = card.text(column);
    return contact;
}

// One sync: both sides read, then each change carried to the other side, then
// the new sync token kept.
class SyncRun
{
public:
    SyncRun(Connection& connection, const SyncSettings& settings, const QString& password,
            const PhoneSync::Progress& progress)
        : m_settings(settings), m_client(accountOf(settings, password)), m_store(connection),
          m_progress(progress), m_identity(DirectoryIdentity::obtain(connection)),
          m_revised(QDateTime::currentDateTimeUtc())
    {
        for (ContactRecord& contact : ContactExchange::load(connection))
            m_contacts.insert(*contact.row, contact);
    }

    SyncSummary go()
    {
        try {
            SyncStore::State state = m_store.load(m_settings.book);
            m_synced = state.cards;
            for (const SyncedCard& card : std::as_const(m_synced))
                m_hrefOfRow.insert(card.row, card.href);
            const QString token = listServer(state.token);
            m_total = int(m_changed.size() + m_removed.size() + m_contacts.size());
            takeRemovals();
            takeChanges();
            sendDeletions();
            sendChanges();
            sendNewContacts();
            fetchMissingEtags();
            m_store.saveToken(m_settings.book, tokenAfterWrites(token));
        } catch (const DatabaseError&) {
            m_store.rollBack();
            throw;
        } catch (...) {
            try {
                m_store.commit();
            } catch (const DatabaseError&) {
                // The store failed as well: what it did not commit it has not kept. The first
                // failure is the one to tell.
            }
            throw;
        }
        m_summary.requests = m_client.requests();
        m_summary.serverMs = m_client.waitedMs();
        return m_summary;
    }

private:
    static CardDavAccount accountOf(const SyncSettings& settings, const QString& password)
    {
        CardDavAccount account;
        account.server = settings.server;
        account.user = settings.user;
        account.password = password;
        account.trustedFingerprint = settings.trustedFingerprint;
        return account;
    }

    // What changed on the server: by the sync token where the server keeps one,
    // else by comparing every ETag. Returns the token to keep.
    QString listServer(const QString& token)
    {
        RemoteChanges changes;
        bool complete = token.isEmpty();
        try {
            changes = decoded(m_client.changesSince(m_settings.book, token));
        } catch (const CardDavError& error) {
            // A token the server forgot: the whole listing again, compared with the cards synced.
            // Xandikos answers an unknown token with 500; a server that is really failing fails
            // the listing too.
            const bool forgotten = error.kind() == CardDavError::Kind::TokenInvalid ||
                                   (error.kind() == CardDavError::Kind::Server && error.status() == 500);
            if (forgotten && !token.isEmpty())
                return listServer(QString());
            const bool noTokens = error.kind() == CardDavError::Kind::Forbidden ||
                                  error.kind() == CardDavError::Kind::Refused ||
                                  (error.kind() == CardDavError::Kind::Server && error.status() == 501);
            if (!token.isEmpty() || !noTokens)
                throw;
            changes.changed = decoded({m_client.cards(m_settings.book), {}, {}}).changed;
        }
        QSet<QString> listed;
        for (const RemoteCard& card : std::as_const(changes.changed)) {
            listed.insert(card.href);
            // Our own writes come back with the ETag they were given.
            if (!m_synced.contains(card.href) || m_synced.value(card.href).etag != card.etag)
                m_changed << card.href;
        }
        for (const QString& href : std::as_const(changes.removed))
            if (m_synced.contains(href))
                m_removed << href;
        if (complete)
            for (const SyncedCard& card : std::as_const(m_synced))
                if (!listed.contains(card.href))
                    m_removed << card.href;
        return changes.token;
    }

    // The token to keep. One from before this sync's own writes would miss a card
    // written now and deleted on the phone before the next sync: the server tells
    // changes between two states, and such a card is in neither. So after writing,
    // the server is asked once more; its newer token is kept when it tells nothing
    // but this sync's own writes, else the older one, so that the next sync sees
    // what the phone did meanwhile.
    QString tokenAfterWrites(const QString& token)
    {
        const SyncSummary::Side& written = m_summary.book;
        if (token.isEmpty() || (written.added == 0 && written.changed == 0 && written.deleted.isEmpty()))
            return token;
        RemoteChanges since;
        try {
            since = decoded(m_client.changesSince(m_settings.book, token));
        } catch (const CardDavError& error) {
            if (error.kind() == CardDavError::Kind::TokenInvalid)
                return token;
            throw;
        }
        for (const RemoteCard& card : std::as_const(since.changed))
            if (!m_synced.contains(card.href) || m_synced.value(card.href).etag != card.etag)
                return token;
        for (const QString& href : std::as_const(since.removed))
            if (m_synced.contains(href))
                return token;
        return since.token;
    }

    void step()
    {
        ++m_done;
        if (m_progress && !m_progress(m_done, m_total))
            throw SyncError(SyncError::Kind::GivenUp);
    }

    void remember(const QString& href, const ContactRecord& contact, const QString& uid, const QString& etag)
    {
        const SyncedCard card{href, *contact.row, uid, etag, SyncStore::digest(contact), nameOf(contact)};
        m_store.remember(card);
        if (const QString old = m_hrefOfRow.value(card.row); !old.isEmpty() && old != href)
            m_synced.remove(old);
        m_synced.insert(href, card);
        m_hrefOfRow.insert(card.row, href);
        m_handledRows.insert(card.row);
        if (etag.isEmpty())
            m_withoutEtag << href;
    }

    void forget(const QString& href)
    {
        m_store.forget(href);
        m_hrefOfRow.remove(m_synced.value(href).row);
        m_synced.remove(href);
    }

    bool changedHere(const SyncedCard& card) const
    {
        return SyncStore::digest(m_contacts.value(card.row)) != card.fields;
    }

    // Writes `contact` into the server's card; when the phone changed it meanwhile,
    // the phone's version is kept and the directory's written over its new ETag.
    QString putMerged(const QString& href, RemoteCard card, const ContactRecord& contact)
    {
        try {
            return m_client.put(href, VCardMerge::merged(card.vcard, contact, m_revised), card.etag);
        } catch (const CardDavError& error) {
            if (error.kind() != CardDavError::Kind::Changed)
                throw;
        }
        const QList<RemoteCard> fresh = m_client.fetch(m_settings.book, {href});
        if (fresh.isEmpty())
            return m_client.put(href, VCardMerge::merged(card.vcard, contact, m_revised), QString());
        card = fresh.constFirst();
        if (!sameFields(VCardMerge::fields(card.vcard), contact)) {
            m_store.keepConflict(nameOf(contact), card.vcard);
            m_summary.conflicts << nameOf(contact);
        }
        return m_client.put(href, VCardMerge::merged(card.vcard, contact, m_revised), card.etag);
    }

    // A card the server refuses is named, and the sync goes on with the others.
    bool refused(const CardDavError& error, const QString& name)
    {
        if (error.kind() != CardDavError::Kind::Refused)
            return false;
        m_summary.skipped << QStringLiteral("%1: %2").arg(name, error.detail());
        return true;
    }

    // Cards deleted on the server: the contact goes too, unless it changed here
    // since the last sync, when the directory's version goes back to the server.
    void takeRemovals()
    {
        for (const QString& href : std::as_const(m_removed)) {
            step();
            const SyncedCard card = m_synced.value(href);
            if (!m_contacts.contains(card.row)) {
                forget(href);
                continue;
            }
            const ContactRecord contact = m_contacts.value(card.row);
            m_handledRows.insert(card.row);
            if (!changedHere(card)) {
                if (m_store.deleteContact(contact)) {
                    m_summary.directory.deleted << nameOf(contact);
                    m_contacts.remove(card.row);
                    forget(href);
                }
                continue;
            }
            try {
                const QString etag = m_client.put(href, newCard(contact), QString());
                remember(href, contact, card.uid, etag);
                m_summary.conflicts << nameOf(contact);
                ++m_summary.book.added;
            } catch (const CardDavError& error) {
                if (!refused(error, nameOf(contact)))
                    throw;
            }
        }
    }

    // New and changed cards on the server, fetched a batch at a time.
    void takeChanges()
    {
        if (m_changed.isEmpty())
            return;
        for (const RemoteCard& card : m_client.fetch(m_settings.book, m_changed)) {
            step();
            ContactRecord fields;
            try {
                fields = VCardMerge::fields(card.vcard);
            } catch (const DatabaseError& error) {
                m_summary.skipped << QStringLiteral("%1: %2").arg(card.href, error.text());
                continue;
            }
            if (m_synced.contains(card.href))
                takeChanged(card, fields);
            else
                takeNew(card, fields);
        }
    }

    void takeChanged(const RemoteCard& card, const ContactRecord& fields)
    {
        const SyncedCard synced = m_synced.value(card.href);
        m_handledRows.insert(synced.row);
        if (!m_contacts.contains(synced.row)) {
            // Deleted here, changed on the phone: the deletion goes through, the phone's version is kept.
            m_store.keepConflict(synced.name, card.vcard);
            m_summary.conflicts << synced.name;
            m_client.remove(card.href, card.etag);
            m_summary.book.deleted << synced.name;
            forget(card.href);
            return;
        }
        const ContactRecord contact = m_contacts.value(synced.row);
        if (sameFields(fields, contact)) {
            remember(card.href, contact, synced.uid, card.etag);
            return;
        }
        if (!changedHere(synced)) {
            if (const std::optional<ContactRecord> stored = m_store.changeContact(contact, fields)) {
                m_contacts.insert(synced.row, *stored);
                remember(card.href, *stored, synced.uid, card.etag);
                ++m_summary.directory.changed;
            }
            return;
        }
        // Changed on both sides: the directory's version is written, the phone's kept.
        if (phoneChangedColumns(synced, fields, contact)) {
            m_store.keepConflict(nameOf(contact), card.vcard);
            m_summary.conflicts << nameOf(contact);
        }
        try {
            remember(card.href, contact, synced.uid, putMerged(card.href, card, contact));
            ++m_summary.book.changed;
        } catch (const CardDavError& error) {
            if (!refused(error, nameOf(contact)))
                throw;
        }
    }

    // A card the directory has not synced: the same contact found here by its UID,
    // else by the import's rules for duplicates, or a new contact.
    void takeNew(const RemoteCard& card, const ContactRecord& fields)
    {
        const QString uid = uidOf(card.vcard);
        const std::optional<ContactRecord> match = unsyncedMatch(uid, fields);
        if (!match) {
            const ContactRecord stored = m_store.addContact(fields, m_settings.fallbackGroup);
            m_contacts.insert(*stored.row, stored);
            remember(card.href, stored, uid, card.etag);
            ++m_summary.directory.added;
            return;
        }
        ContactRecord contact = *match;
        m_handledRows.insert(*contact.row);
        if (const ContactRecord filled = filledFrom(contact, fields); !sameFields(filled, contact)) {
            const std::optional<ContactRecord> stored = m_store.changeContact(contact, filled);
            if (!stored)
                return;
            contact = *stored;
            m_contacts.insert(*contact.row, contact);
            ++m_summary.directory.changed;
        }
        QString etag = card.etag;
        if (!sameFields(fields, contact)) {
            try {
                etag = putMerged(card.href, card, contact);
                ++m_summary.book.changed;
            } catch (const CardDavError& error) {
                if (!refused(error, nameOf(contact)))
                    throw;
                return;
            }
        }
        remember(card.href, contact, uid, etag);
    }

    std::optional<ContactRecord> unsyncedMatch(const QString& uid, const ContactRecord& fields)
    {
        if (m_unsyncedByUid.isEmpty() && m_unsyncedByIdentity.isEmpty())
            for (const ContactRecord& contact : std::as_const(m_contacts))
                if (!m_hrefOfRow.contains(*contact.row)) {
                    m_unsyncedByUid.insert(DirectoryIdentity::contactUid(m_identity, *contact.row),
                                           *contact.row);
                    m_unsyncedByIdentity.insert(ContactIdentity::of(contact.texts), *contact.row);
                }
        const auto usable = [this](qint64 row) {
            return m_contacts.contains(row) && !m_hrefOfRow.contains(row) && !m_handledRows.contains(row);
        };
        if (const qint64 row = m_unsyncedByUid.value(uid); row != 0 && usable(row))
            return m_contacts.value(row);
        for (const qint64 row : m_unsyncedByIdentity.values(ContactIdentity::of(fields.texts)))
            if (usable(row))
                return m_contacts.value(row);
        return std::nullopt;
    }

    // Contacts deleted here since the last sync, whose cards the server still has.
    void sendDeletions()
    {
        const QList<SyncedCard> synced = m_synced.values();
        for (const SyncedCard& card : synced) {
            if (m_contacts.contains(card.row) || m_handledRows.contains(card.row))
                continue;
            try {
                m_client.remove(card.href, card.etag);
            } catch (const CardDavError& error) {
                if (error.kind() != CardDavError::Kind::Changed)
                    throw;
                // Changed on the phone meanwhile: the phone's version is kept, the deletion goes through.
                const QList<RemoteCard> fresh = m_client.fetch(m_settings.book, {card.href});
                if (!fresh.isEmpty()) {
                    m_store.keepConflict(card.name, fresh.constFirst().vcard);
                    m_summary.conflicts << card.name;
                    m_client.remove(card.href, fresh.constFirst().etag);
                }
            }
            m_summary.book.deleted << card.name;
            forget(card.href);
        }
    }

    // Contacts changed here since the last sync: their cards fetched, merged, written.
    void sendChanges()
    {
        QStringList hrefs;
        for (const SyncedCard& card : std::as_const(m_synced))
            if (!m_handledRows.contains(card.row) && m_contacts.contains(card.row) && changedHere(card))
                hrefs << card.href;
        if (hrefs.isEmpty())
            return;
        QHash<QString, RemoteCard> fetched;
        for (const RemoteCard& card : m_client.fetch(m_settings.book, hrefs))
            fetched.insert(card.href, card);
        for (const QString& href : std::as_const(hrefs)) {
            step();
            const SyncedCard synced = m_synced.value(href);
            const ContactRecord contact = m_contacts.value(synced.row);
            try {
                // A card gone from the server meanwhile is written anew.
                const QString etag = fetched.contains(href) ? putChanged(synced, fetched.value(href), contact)
                                                            : m_client.put(href, newCard(contact), QString());
                remember(href, contact, synced.uid, etag);
                ++m_summary.book.changed;
            } catch (const CardDavError& error) {
                if (!refused(error, nameOf(contact)))
                    throw;
            }
        }
    }

    // Whether the phone changed what the directory has columns for since the last
    // sync, rather than only what it keeps for itself (a photo, an e-mail address).
    static bool phoneChangedColumns(const SyncedCard& synced, ContactRecord fields,
                                    const ContactRecord& contact)
    {
        if (fields.groupName.isEmpty())
            fields.groupName = contact.groupName;
        return SyncStore::digest(fields) != synced.fields;
    }

    // A card the phone changed too since the last sync, though the listing did not
    // say so (its change met a contact another desk was changing), is a conflict.
    QString putChanged(const SyncedCard& synced, const RemoteCard& card, const ContactRecord& contact)
    {
        if (card.etag != synced.etag &&
            phoneChangedColumns(synced, VCardMerge::fields(card.vcard), contact)) {
            m_store.keepConflict(nameOf(contact), card.vcard);
            m_summary.conflicts << nameOf(contact);
        }
        return putMerged(synced.href, card, contact);
    }

    QByteArray newCard(const ContactRecord& contact) const
    {
        return VCardFormat::write({contact}, {m_identity, m_revised});
    }

    // Contacts the server has no card of: written as new cards, each under a name
    // made from its UID, so that a sync broken off after the write finds it there.
    void sendNewContacts()
    {
        QString folder = decodedHref(m_settings.book.path(QUrl::FullyEncoded));
        if (!folder.endsWith(u'/'))
            folder += u'/';
        const QList<ContactRecord> contacts = m_contacts.values();
        for (const ContactRecord& contact : contacts) {
            if (m_hrefOfRow.contains(*contact.row) || m_handledRows.contains(*contact.row))
                continue;
            step();
            const QString uid = DirectoryIdentity::contactUid(m_identity, *contact.row);
            const QString href = folder + uid.section(u':', -1) + QStringLiteral(".vcf");
            try {
                remember(href, contact, uid, m_client.put(href, newCard(contact), QString()));
                ++m_summary.book.added;
            } catch (const CardDavError& error) {
                if (error.kind() == CardDavError::Kind::Changed) {
                    // There already: written before a sync that broke off.
                    const QList<RemoteCard> there = m_client.fetch(m_settings.book, {href});
                    if (!there.isEmpty())
                        takeNew(there.constFirst(), VCardMerge::fields(there.constFirst().vcard));
                } else if (!refused(error, nameOf(contact))) {
                    throw;
                }
            }
        }
    }

    // Servers that answer a write without its ETag: the ETags asked for at the end.
    void fetchMissingEtags()
    {
        if (m_withoutEtag.isEmpty())
            return;
        for (const RemoteCard& card : m_client.fetch(m_settings.book, m_withoutEtag)) {
            SyncedCard synced = m_synced.value(card.href);
            synced.etag = card.etag;
            m_store.remember(synced);
        }
    }

    const SyncSettings m_settings;
    CardDavClient m_client;
    SyncStore m_store;
    const PhoneSync::Progress m_progress;
    const QUuid m_identity;
    const QDateTime m_revised;
    QHash<qint64, ContactRecord> m_contacts;
    QHash<QString, SyncedCard> m_synced;
    QHash<qint64, QString> m_hrefOfRow;
    QSet<qint64> m_handledRows;
    QHash<QString, qint64> m_unsyncedByUid;
    QMultiHash<QString, qint64> m_unsyncedByIdentity;
    QStringList m_changed;
    QStringList m_removed;
    QStringList m_withoutEtag;
    SyncSummary m_summary;
    int m_done = 0;
    int m_total = 0;
};

} // namespace

SyncSummary PhoneSync::run(const QString& database, const QString& password, const Progress& progress)
{
    Connection connection;
    connection.open(database);
    const std::optional<SyncSettings> settings = SyncSettings::read(connection);
    if (!settings)
        throw SyncError(SyncError::Kind::NotSetUp);
    if (password.isEmpty() && !settings->user.isEmpty())
        throw SyncError(SyncError::Kind::NoPassword);
    SyncLock lock(connection);
    return SyncRun(connection, *settings, password, progress).go();
}
