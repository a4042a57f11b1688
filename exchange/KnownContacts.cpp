/*
 * Answers duplicate checks from compact keys instead of texts. The constructor hashes each stored
 * contact's identity once into m_stored and sorts it. contains and add build the same key, and
 * holds looks in the sorted array by binary search, then in the probe table of keys added during
 * this import.
 */
#include "exchange/KnownContacts.h"

#include "data/ContactColumns.h"
#include "exchange/ContactIdentity.h"
#include "exchange/PhoneRows.h"
#include "store/Statement.h"

#include <QHash>
#include <algorithm>
#include <tuple>

namespace {

// Two seeds give two independent hashes of one text.
constexpr size_t IdentitySeed = 0x9E3779B97F4A7C15ULL;
constexpr size_t CheckSeed = 0xC2B2AE3D27D4EB4FULL;
// Must be a power of two: a slot is chosen by masking the identity hash with size - 1.
constexpr size_t FirstSlots = 1024;

} // namespace

bool KnownContacts::Key::operator<(const Key& other) const
{
    return std::tie(identity, check, group) < std::tie(other.identity, other.check, other.group);
}

KnownContacts::KnownContacts(Connection& db)
{
    const QStringList columns =
        QStringList{ContactColumns::name(ContactColumns::Name), ContactColumns::name(ContactColumns::Pish)} +
        ContactColumns::telephoneNames();
    PhoneRows::each(db, QStringLiteral("p.Code, p.") + columns.join(QStringLiteral(", p.")),
                    [&](const Statement& contact) {
                        QHash<QString, QString> texts;
                        for (int i = 0; i < columns.size(); ++i)
                            texts.insert(columns[i], contact.text(i + 1));
                        // Column 0 is the group code, so the texts start at index 1.
                        m_stored.push_back(keyOf(contact.value(0), ContactIdentity::of(texts)));
                    });
    std::sort(m_stored.begin(), m_stored.end());
    m_stored.shrink_to_fit();
    m_added.resize(FirstSlots);
}

KnownContacts::Key KnownContacts::keyOf(const QVariant& code, const QString& identity)
{
    Key key;
    // A hash of 0 becomes 1, since an identity of 0 marks an empty slot.
    key.identity = std::max<quint64>(qHash(identity, IdentitySeed), 1);
    key.check = quint32(qHash(identity, CheckSeed));
    // Code 5 gives group 6, which keeps 0 free for no code; the code is cut to 32 bits before the
    // 1 is added.
    key.group = code.isNull() ? 0 : quint32(code.toLongLong()) + 1;
    return key;
}

bool KnownContacts::contains(const QVariant& code, const QString& identity) const
{
    return holds(keyOf(code, identity), code.isNull());
}

void KnownContacts::add(const QVariant& code, const QString& identity)
{
    const Key key = keyOf(code, identity);
    if (!holds(key, false))
        insertAdded(key);
}

bool KnownContacts::holds(const Key& key, bool anyGroup) const
{
    // The stored keys of one identity lie together, sorted by group.
    const Key first{key.identity, key.check, anyGroup ? 0 : key.group};
    // With group 0 the bound is the first key of that identity, because 0 sorts lowest, so one
    // comparison answers both the any-group and the exact-group case.
    const auto stored = std::lower_bound(m_stored.begin(), m_stored.end(), first);
    if (stored != m_stored.end() && stored->sameContact(key) && (anyGroup || stored->group == key.group))
        return true;
    const size_t mask = m_added.size() - 1;
    // The load limit in insertAdded always leaves an empty slot, so each probe ends.
    for (size_t slot = key.identity & mask; m_added[slot].identity != 0; slot = (slot + 1) & mask)
        if (m_added[slot].sameContact(key) && (anyGroup || m_added[slot].group == key.group))
            return true;
    return false;
}

void KnownContacts::insertAdded(const Key& key)
{
    // At most three quarters full, so that a probe ends soon.
    if (4 * (m_addedCount + 1) > 3 * m_added.size()) {
        // Doubling keeps the size a power of two. Every held key is placed anew, since its slot
        // depends on the mask. From 1024 slots, the 769th key grows the table to 2048.
        std::vector<Key> old(m_added.size() * 2);
        old.swap(m_added);
        m_addedCount = 0;
        for (const Key& held : old)
            if (held.identity != 0)
                insertAdded(held);
    }
    const size_t mask = m_added.size() - 1;
    size_t slot = key.identity & mask;
    while (m_added[slot].identity != 0)
        slot = (slot + 1) & mask;
    m_added[slot] = key;
    ++m_addedCount;
}
