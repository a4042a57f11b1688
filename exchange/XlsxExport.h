#pragma once

#include <QString>

// Contacts as an Excel workbook: one right-to-left sheet with the columns of
// the CSV export, a header row and one row per contact in Row order. Every
// cell is text, so that numbers keep their leading zeros and are never
// turned into figures.
class XlsxExport
{
public:
    // Writes a new file and returns how many contacts it holds. Throws
    // DatabaseError; an existing file is left unchanged and a failed write
    // leaves nothing behind.
    static int write(const QString& database, const QString& file);
};
