#pragma once

#include "exchange/PartialFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// A new file written piece by piece, as an export steps through the directory:
// built under a hidden name beside its target (PartialFile) and given the
// target's name only once whole, never over a file there. A writer destroyed
// before finish() leaves nothing behind.
class NewFileWriter
{
public:
    // Refuses a target that exists already, creating nothing. Throws DatabaseError.
    explicit NewFileWriter(const QString& target);

    void write(const QByteArray& bytes);
    // Flushes the file and gives it the target's name. Throws DatabaseError.
    void finish();

    // The hidden file being built, for a library that writes it by itself.
    QString partialPath() const { return m_partial->path(); }
    // Gives a file another library wrote at partialPath() the target's name.
    void putInPlace();

private:
    QString m_target;
    std::optional<PartialFile> m_partial;
    QFile m_file;
};
