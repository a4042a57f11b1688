#pragma once

#include <QString>
#include <functional>

// Makes a new dbphone.mdb. The program proper only opens existing files, so
// this is the one place where a database file comes into being.
class CreateDatabase
{
public:
    struct Options
    {
        bool demo = false;
        int groupCount = 12;
        int contactCount = 300;
        quint64 seed = 1;
    };

    // Creates <folder>/dbphone.mdb with empty tables, filled with demo data when
    // asked and then by `fill` (given the file, which it must leave closed), and
    // returns its absolute path. The file is built under a hidden name and gets
    // its own only when complete, so a run cut short leaves nothing in the way;
    // an existing file is never touched. Throws DatabaseError.
    static QString create(const QString& folder, const Options& options,
                          const std::function<void(const QString& file)>& fill = {});
    // Creates the tables, with the Persian text rules, in the program's schema on
    // the PostgreSQL server of `uri`, filled with demo data when asked. Refuses a
    // server that holds them already; throws DatabaseError.
    static void createOnServer(const QString& uri, const Options& options);
};
