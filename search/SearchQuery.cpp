/*
 * Picks the SearchStatements builder for the query's kind and passes on the typed text to the
 * builders that use it.
 */
#include "search/SearchQuery.h"

#include "search/SearchStatements.h"

QStringList SearchQuery::statement() const
{
    switch (m_kind) {
    case Kind::ByName:
        return SearchStatements::byName(m_typed);
    case Kind::ByGroupName:
        return SearchStatements::byGroupName(m_typed);
    case Kind::AllByName:
        return SearchStatements::allByName();
    case Kind::AllByRow:
        return SearchStatements::allByRow();
    case Kind::GroupAsContacts:
        // The group search is built first and then given the contact columns, so it keeps the same
        // filter and order.
        return SearchStatements::asContacts(SearchStatements::byGroupName(m_typed));
    }
    return {};
}
