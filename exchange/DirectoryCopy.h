#pragma once

#include <QString>

class Connection;

// Copies every group and contact of one open store into the empty tables of
// another, file or server either way: the groups in their order, the contacts
// in the order of their Row.
class DirectoryCopy
{
public:
    struct Summary
    {
        int groups = 0;
        int contacts = 0;
    };

    // All or nothing, in one transaction of `to`; refuses a store that holds
    // groups or contacts. Throws DatabaseError.
    static Summary run(const Connection& from, Connection& to);
};
