#pragma once

#include <QString>

// Where the program keeps its directory: dbphone.mdb in the working folder, or
// an office's PostgreSQL server named by a postgresql:// URI in the environment
// variable PHONEBOOK_DATABASE or, failing that, as `database` in the user's
// ~/.config/phonebook/phonebook.conf.
namespace StoreLocation {

QString chosen();

} // namespace StoreLocation
