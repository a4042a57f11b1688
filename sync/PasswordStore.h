#pragma once

#include <QString>
#include <QUrl>

// The password of a sync account on this desk: in the desktop's secret store
// (Secret Service or KWallet, through QtKeychain), or, where none runs, in a file
// only the user may read.
class PasswordStore
{
public:
    enum class Place
    {
        SecretStore,
        File
    };

    // Keeps the password of `user` at `server`, replacing one kept before, and tells where.
    static Place save(const QUrl& server, const QString& user, const QString& password);
    // The password kept for `user` at `server`; empty when there is none.
    static QString load(const QUrl& server, const QString& user);
    // The file used where no secret store runs.
    static QString fileLocation();
};
