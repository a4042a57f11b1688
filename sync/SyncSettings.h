#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class Connection;

// What the set-up chose, kept in the directory's own store (table SyncSettings),
// so that every desk of an office syncs the same address book the same way. The
// password is not among them: each desk keeps it in its own secret store
// (PasswordStore).
struct SyncSettings
{
    QUrl server; // as the user typed it
    QString user;
    QUrl book;                  // the address book chosen
    // The group of a card from the phone without a category; by default a group of
    // its own, made when first needed, where such contacts are easy to find and re-file.
    QString fallbackGroup = defaultFallbackGroup();
    int intervalMinutes = 0;    // sync every so many minutes while the program runs; 0: never
    QString trustedFingerprint; // a certificate the user chose to trust; empty: none

    static QString defaultFallbackGroup() { return QStringLiteral("گوشی"); }

    // The settings kept, or none before the first set-up.
    static std::optional<SyncSettings> read(const Connection& connection);
    // Keeps `settings`, replacing any kept before; commits.
    static void write(Connection& connection, const SyncSettings& settings);
};
