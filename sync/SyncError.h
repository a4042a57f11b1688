#pragma once

#include <QString>
#include <stdexcept>

// A sync that could not start or was given up, with what the user is told: in
// Persian in the windows, in English on the command line (UserText).
class SyncError : public std::runtime_error
{
public:
    enum class Kind
    {
        NotSetUp,   // no address book chosen for this directory yet
        NoPassword, // none kept on this desk
        Busy,       // another desk or program is syncing this directory
        GivenUp     // the user gave it up; what was done is consistent on both sides
    };

    explicit SyncError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
