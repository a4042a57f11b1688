#pragma once

#include <QString>

// A new file built under a hidden name of its own beside its target and given
// the target's name only once complete, so that a run cut short never leaves a
// half-made file under the real name. The hidden file is locked while its run
// lives; one that no live run holds is a leftover of a killed run and is
// removed by the next run of the same kind in that folder.
class PartialFile
{
public:
    // Makes the empty hidden file "<folder of target>/<prefix>XXXXXX", prefix
    // like ".backup-", with the permissions any new file gets. Throws DatabaseError.
    PartialFile(const QString& target, const QString& prefix);
    // Removes the hidden file and its journal unless it was put into place.
    ~PartialFile();

    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    QString path() const { return m_path; }

    // Gives the file its target's name; never replaces a file that appeared
    // there meanwhile. Throws DatabaseError.
    void putInPlace();
    // Gives the file its target's name in one rename, over a file there: a reader of
    // the target sees the old file or the new one, never a mix. Throws DatabaseError.
    void replaceTarget();

    // Removes the hidden files "<prefix>XXXXXX" (and their journals) in `folder`
    // that killed runs left behind: those whose lock no live run holds.
    static void removeLeftovers(const QString& folder, const QString& prefix);

private:
    QString m_target;
    QString m_path;
    int m_descriptor = -1; // open, and locked, while the run lives
    bool m_inPlace = false;
};
