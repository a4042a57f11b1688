#pragma once

class Connection;

// The sync's own tables beside Phone and Grp, which it never alters:
//   SyncSettings  what the set-up chose (one row)
//   SyncBook      the address book last synced and its sync token (one row)
//   SyncCard      one row a synced contact: its card's href, UID and ETag, its Row,
//                 and a digest of its columns as they were at the last sync
//   SyncConflict  the phone's version of each contact changed on both sides
namespace SyncTables {

// Whether the directory has them (asked of the catalogue, so that no failed
// statement ends the caller's transaction on a server).
bool exist(const Connection& connection);
// Makes those missing; within the caller's writing transaction.
void create(Connection& connection);

} // namespace SyncTables
