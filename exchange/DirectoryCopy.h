#pragma once

#include <QString>

class Connection;

// Copies every group and contact of one open store into the empty tables of
// another, file or server either way: the groups in their order, every contact
// under the Row it has, the directory's identity (DirectoryIdentity) and the
// envelopes' sender (SenderAddress).
class DirectoryCopy
{
public:
    struct Summary
    {
        int groups = 0;
        int contacts = 0;
    };

    // All or nothing, in one writing transaction of `to`; refuses a store that
    // holds groups or contacts, also when another writer filled it meanwhile.
    // Throws DatabaseError.
    static Summary run(const Connection& from, Connection& to);
};
