#pragma once

#include "exchange/ContactExchange.h"
#include "exchange/GroupDirectory.h"
#include "exchange/KnownContacts.h"
#include "store/Statement.h"

#include <optional>

// The writing side of an import: one writing transaction into which contacts
// are added one at a time as they are read, committed at the end or rolled
// back, so that the store has all of them or none. What ContactExchange::store
// tells of groups, duplicates and extras holds here, contact by contact.
class ContactImport
{
public:
    // Begins the writing transaction. Throws DatabaseError.
    ContactImport(Connection& connection, const ContactImportOptions& options);
    // Rolls back what was not committed.
    ~ContactImport();
    ContactImport(const ContactImport&) = delete;
    ContactImport& operator=(const ContactImport&) = delete;

    // Adds the record unless one of its identity is there already. `total` is
    // how many the import expects in all, for the progress told every hundred
    // records; giving up throws DatabaseError.
    void add(const ContactRecord& record, int total);
    // Commits every contact added, and tells what was done.
    ContactExchange::Summary commit();

private:
    Connection& m_connection;
    const ContactImportOptions& m_options;
    std::optional<GroupDirectory> m_groups;
    std::optional<KnownContacts> m_known;
    std::optional<Statement> m_insert;
    ContactExchange::Summary m_summary;
    int m_seen = 0;
};
