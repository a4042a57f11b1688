/*
 * Writes an export under a hidden name beside its target and then gives it the target's name. The
 * constructor refuses an existing target, clears hidden files left by killed exports in that
 * folder, creates this run's hidden file and opens it. write appends bytes, and finish flushes,
 * closes and renames. PartialFile's errors are thrown again with the target's name in the message.
 */
#include "exchange/NewFileWriter.h"

#include "exchange/NewFile.h"
#include "store/DatabaseError.h"
#include "store/UserText.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString HiddenPrefix = QStringLiteral(".export-");

[[noreturn]] void fail(const QString& target, const QString& reason)
{
    const QString shown = QDir::toNativeSeparators(target);
    throw DatabaseError(UserText::pick(
        QStringLiteral("Cannot create %1: %2").arg(shown, reason),
        QStringLiteral("پروندهٔ %1 ساخته نشد: %2").arg(UserText::leftToRightPart(shown), reason)));
}

} // namespace

NewFileWriter::NewFileWriter(const QString& target) : m_target(target)
{
    // Checked first, so that nothing at all is created or removed for a target that exists.
    NewFile::refuseExisting(target);
    // A hidden file of an export that was killed is removed by the next export there.
    PartialFile::removeLeftovers(QFileInfo(target).absolutePath(), HiddenPrefix);
    try {
        m_partial.emplace(target, HiddenPrefix);
    } catch (const DatabaseError& error) {
        fail(target, error.text());
    }
    m_file.setFileName(m_partial->path());
    if (!m_file.open(QIODevice::WriteOnly))
        fail(target, m_file.errorString());
}

void NewFileWriter::write(const QByteArray& bytes)
{
    // A short write counts as failure; the hidden file itself is left for PartialFile to remove.
    if (m_file.write(bytes) != bytes.size())
        fail(m_target, m_file.errorString());
}

void NewFileWriter::finish()
{
    if (!m_file.flush())
        fail(m_target, m_file.errorString());
    m_file.close();
    // Closing can still fail, for instance on buffered data, so its error is checked before the
    // rename.
    if (m_file.error() != QFileDevice::NoError)
        fail(m_target, m_file.errorString());
    putInPlace();
}

void NewFileWriter::putInPlace()
{
    try {
        m_partial->putInPlace();
    } catch (const DatabaseError& error) {
        fail(m_target, error.text());
    }
}
