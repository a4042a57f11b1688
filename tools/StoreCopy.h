#pragma once

#include <QString>

// Copies every group and contact of one store into another: a file into a server
// or a server into a file, or any two of either. The groups keep their order and
// the contacts the order of their Row.
class StoreCopy
{
public:
    struct Summary
    {
        QString destination; // the store written
        int groups = 0;
        int contacts = 0;
    };

    // destination is a postgresql:// URI whose tables exist and are empty (see
    // CreateDatabase::createOnServer), or a folder that gets a new dbphone.mdb.
    // All or nothing; throws DatabaseError.
    static Summary run(const QString& source, const QString& destination);
};
