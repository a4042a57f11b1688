#include "sync/PasswordStore.h"

#include "store/DatabaseError.h"
#include "store/UserText.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <qt6keychain/keychain.h>
#include <stdexcept>

namespace {

const QString ServiceName = QStringLiteral("phonebook-sync");
const QString FileName = QStringLiteral("sync-passwords.json");

// One entry per user and server: the host (and port) the user typed, whether with
// a scheme or without one, so "dav.example.com" and "https://dav.example.com/"
// keep one password.
QString keyOf(const QUrl& server, const QString& user)
{
    const QUrl url = QUrl::fromUserInput(server.toString());
    QString host = url.host();
    if (url.port() != -1)
        host += u':' + QString::number(url.port());
    return user + u'@' + (host.isEmpty() ? server.toString() : host);
}

// Runs a keychain job to its end; the jobs are asynchronous, and the callers wait.
// A job that fails at once (no secret store) finishes inside start().
void runToEnd(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec();
}

QJsonObject readFile()
{
    QFile file(PasswordStore::fileLocation());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeFile(const QJsonObject& entries)
{
    const QString location = PasswordStore::fileLocation();
    const QString folder = QFileInfo(location).path();
    if (!QDir().mkpath(folder))
        throw DatabaseError(UserText::pick(QStringLiteral("Cannot create the folder %1"),
                                           QStringLiteral("پوشهٔ %1 ساخته نشد."))
                                .arg(UserText::leftToRightPart(folder)));
    const QString notWritten =
        UserText::pick(QStringLiteral("Cannot write %1: %2"), QStringLiteral("پروندهٔ %1 نوشته نشد: %2"));
    QSaveFile file(location);
    // Readable by the user alone before the first byte is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        throw DatabaseError(notWritten.arg(UserText::leftToRightPart(location), file.errorString()));
    file.write(QJsonDocument(entries).toJson());
    if (!file.commit())
        throw DatabaseError(notWritten.arg(UserText::leftToRightPart(location), file.errorString()));
}

} // namespace

PasswordStore::Place PasswordStore::save(const QUrl& server, const QString& user, const QString& password)
{
    const QString key = keyOf(server, user);
    QKeychain::WritePasswordJob job(ServiceName);
    job.setKey(key);
    job.setTextData(password);
    runToEnd(job);
    QJsonObject entries = readFile();
    if (job.error() == QKeychain::NoError) {
        // A password kept in the file before a secret store ran does not stay there.
        if (entries.contains(key)) {
            entries.remove(key);
            writeFile(entries);
        }
        return Place::SecretStore;
    }
    entries.insert(key, password);
    writeFile(entries);
    return Place::File;
}

QString PasswordStore::load(const QUrl& server, const QString& user)
{
    const QString key = keyOf(server, user);
    QKeychain::ReadPasswordJob job(ServiceName);
    job.setKey(key);
    runToEnd(job);
    if (job.error() == QKeychain::NoError)
        return job.textData();
    return readFile().value(key).toString();
}

QString PasswordStore::fileLocation()
{
    // The same file for the program and its companion command, whose application
    // names differ.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/phonebook/") + FileName;
}
