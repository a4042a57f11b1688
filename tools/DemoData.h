#pragma once

#include <QtGlobal>

class Connection;

// Realistic Persian groups and contacts for trying the program out. The same
// seed and sizes always give the same rows, on every platform.
class DemoData
{
public:
    // Fills an open store whose tables exist and are empty: groups get codes
    // 1..groupCount, every contact belongs to one of them. The caller holds the
    // transaction that is rolled back on failure; throws DatabaseError.
    static void fill(Connection& connection, int groupCount, int contactCount, quint64 seed);
};
