#pragma once

#include <QString>

struct pg_conn;

// Brings the Persian text rules of a directory on a server up to ServerText's
// when an earlier version of the program made them, so that the server finds
// and sorts as a file does. All in one transaction, under the program's write
// lock (ServerCall::beginWriting), the version read again under it so that of
// two desks opening at once only the first upgrades: the functions made anew in
// place; the collation made under another name, every column that used the
// old one moved to it, the old one dropped and the new one given its name; the
// version recorded; the change stamp moved once, so that open desks read the
// contacts again in the new order. Anything that fails rolls all of it back.
// Rules newer than the program's are left alone.
class ServerTextUpgrade
{
public:
    enum class Outcome
    {
        NoDirectory, // the schema holds no text rules yet
        Current,     // the program's rules, or newer ones: left alone
        Upgraded,    // brought up to the program's rules now
        NotAllowed,  // older, and this session may not change them: left as they are
        Failed,      // older, and the upgrade failed and was rolled back
    };

    struct Result
    {
        Outcome outcome = Outcome::NoDirectory;
        // The roles that own the tables and may upgrade (NotAllowed), or the
        // server's reason (Failed).
        QString detail;
    };

    // The version of the rules in `schema`: 0 where there are none,
    // ServerText::UnrecordedVersion where they carry no record.
    static int version(pg_conn* server, const QString& schema);

    // Upgrades older rules when `mayWrite` and the role may alter what they
    // belong to; never throws.
    static Result run(pg_conn* server, const QString& schema, bool mayWrite);

    // What the user is told once of older rules left in place, naming the
    // command that upgrades them on `shownLocation`; empty for other outcomes.
    static QString notice(const Result& result, const QString& shownLocation);

private:
    static void upgrade(pg_conn* server, const QString& schema);
};
