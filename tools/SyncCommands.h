#pragma once

#include <QStringList>

// The companion command's sync with a CardDAV address book, for set-up by script
// and for a scheduled job. The password comes from PHONEBOOK_SYNC_PASSWORD, else
// from the desk's secret store (PasswordStore); sync-setup reads it from standard
// input when the variable is not set.
class SyncCommands
{
public:
    // sync-setup DB SERVER USER [--book NAME|URL] [--new-book NAME] [--group NAME] [--every MINUTES]
    //            [--trust FINGERPRINT]
    static int setUp(const QStringList& arguments);
    // sync DB
    static int sync(const QStringList& arguments);
    // sync-conflicts DB FOLDER: the phone's versions that conflicts replaced, one
    // .vcf file each, for the folder import to bring back.
    static int writeConflicts(const QStringList& arguments);
};
