#pragma once

#include "exchange/ContactRecord.h"
#include "store/Statement.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

class Connection;

// The groups of a database while contacts are written into it, by code and by
// name; made within the caller's writing transaction, so that the codes read are
// those no other writer can take before it commits.
class GroupDirectory
{
public:
    explicit GroupDirectory(const Connection& db);

    // The code of the group a record names, made when missing: the group of that
    // code and name, else the group of that name, else a new group of that name
    // under the record's code when it is free, else under the next free code. A
    // record naming only a code gets that code when the group exists; a record
    // naming none, or an unknown code alone, gets null.
    QVariant codeFor(const ContactRecord& record);
    // The code of the group of that name, made under the next free code when missing.
    qint64 codeOfNamed(const QString& name);
    // How many groups this directory made.
    int created() const { return m_created; }

private:
    qint64 create(qint64 code, const QString& name);
    void remember(qint64 code, const QString& name);

    Statement m_insert;
    QHash<qint64, QStringList> m_names;
    QHash<QString, qint64> m_byName;
    qint64 m_highestCode = 0;
    int m_created = 0;
};
