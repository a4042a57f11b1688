#pragma once

#include <QString>
#include <QVariant>
#include <vector>

class Connection;

// The contacts of a database during an import, for the duplicate check: a
// contact is there already when one of the same identity (ContactIdentity) is
// filed under the group the record names, or under any group when the record
// names none (a card back from a phone that kept no categories). A person filed
// in two groups is thus two contacts.
//
// Each contact is held as a key of 16 bytes, not as its texts: 96 bits of its
// identity's hashes (two contacts of different identities share them about once
// in 10^16 imports of a million contacts) and its group code. The stored
// contacts' keys are read once into a sorted array; those the import adds go
// into a hash table beside it.
class KnownContacts
{
public:
    // Reads the identity of every contact stored, within the caller's transaction.
    explicit KnownContacts(Connection& db);

    // Whether a contact of that identity is filed under `code`, or anywhere for a null code.
    bool contains(const QVariant& code, const QString& identity) const;
    void add(const QVariant& code, const QString& identity);

private:
    struct Key
    {
        quint64 identity = 0; // never 0 for a key held, so 0 marks an empty slot
        quint32 check = 0;
        quint32 group = 0; // 0 for no group, else the code + 1, cut to 32 bits

        bool sameContact(const Key& other) const
        {
            return identity == other.identity && check == other.check;
        }
        bool operator<(const Key& other) const;
        bool operator==(const Key& other) const = default;
    };
    static Key keyOf(const QVariant& code, const QString& identity);
    // Whether a key of the same identity, and of the same group unless anyGroup, is held.
    bool holds(const Key& key, bool anyGroup) const;
    void insertAdded(const Key& key);

    std::vector<Key> m_stored; // sorted
    std::vector<Key> m_added;  // open addressing by identity, linear probing; a power of two long
    size_t m_addedCount = 0;
};
