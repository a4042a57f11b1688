/*
 * Caches the store's groups in two maps and inserts missing ones through one prepared statement.
 * The constructor loads every group in insertion order; codeFor and codeOfNamed look up first and
 * call create only on a miss, and create updates the maps so later records find the new group.
 */
#include "exchange/GroupDirectory.h"

#include "store/Connection.h"

GroupDirectory::GroupDirectory(const Connection& db)
    : m_insert(db, QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (?, ?)"))
{
    Statement groups(db, QStringLiteral("SELECT Code, Name FROM Grp ORDER BY _rowid_"));
    while (groups.step()) {
        const QVariant code = groups.value(0);
        // A Code that is not read as a 64-bit integer, such as null, is left out, so no lookup can
        // return it.
        if (code.typeId() != QMetaType::LongLong)
            continue;
        remember(code.toLongLong(), groups.text(1));
    }
}

QVariant GroupDirectory::codeFor(const ContactRecord& record)
{
    if (!record.groupName.isEmpty()) {
        if (record.groupCode && m_names.value(*record.groupCode).contains(record.groupName))
            return *record.groupCode;
        if (const auto found = m_byName.constFind(record.groupName); found != m_byName.constEnd())
            return *found;
        // Zero and negative codes are never taken for a new group; in an empty directory new codes
        // start at 1.
        const bool ownCodeFree =
            record.groupCode && *record.groupCode > 0 && !m_names.contains(*record.groupCode);
        return create(ownCodeFree ? *record.groupCode : m_highestCode + 1, record.groupName);
    }
    if (record.groupCode && m_names.contains(*record.groupCode))
        return *record.groupCode;
    return QVariant();
}

qint64 GroupDirectory::codeOfNamed(const QString& name)
{
    if (const auto found = m_byName.constFind(name); found != m_byName.constEnd())
        return *found;
    return create(m_highestCode + 1, name);
}

qint64 GroupDirectory::create(qint64 code, const QString& name)
{
    m_insert.reset();
    m_insert.bind(1, code);
    m_insert.bind(2, name);
    m_insert.step();
    remember(code, name);
    ++m_created;
    return code;
}

void GroupDirectory::remember(qint64 code, const QString& name)
{
    m_names[code] << name;
    m_highestCode = std::max(m_highestCode, code);
    // The first code seen for a name stays its code, so with duplicate names the earliest row
    // wins.
    if (!m_byName.contains(name))
        m_byName.insert(name, code);
}
