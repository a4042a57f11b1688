/*
 * Creates files only where nothing exists yet, turning each failure into a DatabaseError whose
 * message names the path in the user's language. openExclusively lets the open itself refuse an
 * existing file, so no other program can slip in between a check and the creation.
 */
#include "exchange/NewFile.h"

#include "store/DatabaseError.h"
#include "store/UserText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    const QString shown = QDir::toNativeSeparators(path);
    throw DatabaseError(UserText::pick(
        QStringLiteral("Cannot create %1: %2").arg(shown, reason),
        QStringLiteral("پروندهٔ %1 ساخته نشد: %2").arg(UserText::leftToRightPart(shown), reason)));
}

void failWhenExisting(const QString& path)
{
    // A dangling symbolic link is not reported by exists(), which follows links, so it is checked
    // separately.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        fail(path,
             UserText::pick(
                 QStringLiteral("the file already exists and was left unchanged."),
                 QStringLiteral(
                     "پرونده‌ای به همین نام هست و دست‌نخورده ماند.")));
}

void openExclusively(QFile& file)
{
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    // When the exclusive open fails, the existing-file message wins over the system's error text.
    failWhenExisting(file.fileName());
    fail(file.fileName(), file.errorString());
}

} // namespace

void NewFile::claim(const QString& path)
{
    QFile file(path);
    openExclusively(file);
}

void NewFile::refuseExisting(const QString& path)
{
    failWhenExisting(path);
}

void NewFile::write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    openExclusively(file);
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    // The error text is taken before close, so that it still describes a failed write or flush.
    const QString reason = file.errorString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        // The file was created by this call, so removing it deletes no earlier data.
        file.remove();
        fail(path, reason);
    }
}
