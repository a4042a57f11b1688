#pragma once

#include <QLockFile>
#include <memory>

class Connection;

// One desk or program syncs a directory at a time: on a server a session lock of
// the directory's (an advisory lock named after its schema), on a file a lock
// file beside it. Taken for the whole sync; a second sync meanwhile is refused
// with SyncError::Kind::Busy rather than kept waiting.
class SyncLock
{
public:
    explicit SyncLock(Connection& connection);
    ~SyncLock();
    SyncLock(const SyncLock&) = delete;
    SyncLock& operator=(const SyncLock&) = delete;

private:
    Connection& m_connection;
    std::unique_ptr<QLockFile> m_file;
};
