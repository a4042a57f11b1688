#pragma once

#include <QString>

class Connection;

// The sender the office prints on its envelopes: its name and two address lines,
// kept in the store in the one-row table SenderAddress beside Phone and Grp, so
// that every desk of a shared directory prints the same. Empty when the office set
// none: the envelope then prints its own fixed sender.
struct SenderAddress
{
    QString name;
    QString firstLine;
    QString secondLine;

    bool isEmpty() const { return name.isEmpty() && firstLine.isEmpty() && secondLine.isEmpty(); }

    // The store's sender; empty when it has none (or no table for one yet).
    static SenderAddress read(const Connection& connection);
    // Keeps `sender` (trimmed) in its own writing transaction; an empty one brings
    // back the envelope's fixed sender.
    static void write(Connection& connection, const SenderAddress& sender);
    // Gives `to` the sender of `from`, if that has one; within the caller's writing
    // transaction on `to`.
    static void copy(const Connection& from, Connection& to);
};
