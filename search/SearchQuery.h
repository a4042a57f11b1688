#pragma once

#include <QString>
#include <QStringList>

// What the search window is asked for: which list, and the text typed for it. The
// contacts in memory answer it as it is; the statement built from it is what the
// store runs when they cannot, and what the list report and the companion command
// read.
class SearchQuery
{
public:
    enum class Kind
    {
        // Contacts whose name holds the text, or with the typed telephone number.
        ByName,
        // Contacts of every group whose name holds the text, with the group's name.
        ByGroupName,
        // Every contact by name.
        AllByName,
        // Every contact in the stored order.
        AllByRow,
        // The contacts of ByGroupName with the name search's columns, in its order.
        GroupAsContacts
    };

    static SearchQuery byName(const QString& typed) { return {Kind::ByName, typed}; }
    static SearchQuery byGroupName(const QString& typed) { return {Kind::ByGroupName, typed}; }
    static SearchQuery allByName() { return {Kind::AllByName, {}}; }
    static SearchQuery allByRow() { return {Kind::AllByRow, {}}; }
    // The contacts this group search lists, as the contact list reads them.
    SearchQuery asContacts() const { return {Kind::GroupAsContacts, m_typed}; }

    Kind kind() const { return m_kind; }
    const QString& typed() const { return m_typed; }
    // The lines of the statement that lists the same rows.
    QStringList statement() const;

private:
    SearchQuery(Kind kind, const QString& typed) : m_kind(kind), m_typed(typed) {}

    Kind m_kind;
    QString m_typed;
};
