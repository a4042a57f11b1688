#pragma once

#include <QString>
#include <functional>

class Connection;
class Statement;

// Every row of Phone in Row order, handed over one at a time so that no reader
// holds the whole directory: on a file from one statement that steps through
// the table; on a server, whose statements fetch their rows whole, a batch at a
// time, every batch in the same snapshot.
class PhoneRows
{
public:
    // Runs "SELECT <columns> FROM Phone p" (the columns may name p and add
    // subqueries) and gives each row to `visit`, its columns from 0 as listed.
    // Within the caller's transaction when one is open.
    static void each(Connection& connection, const QString& columns,
                     const std::function<void(const Statement&)>& visit);
};
