#include "exchange/PartialFile.h"

#include "store/DatabaseError.h"
#include "store/UserText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString JournalSuffix = QStringLiteral("-journal");

// Between making its file and locking it a run holds no lock yet: a file this
// young is never taken for a leftover.
constexpr int YoungSeconds = 2;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether no live run holds the file at `path`: its lock can be taken.
bool unheld(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

PartialFile::PartialFile(const QString& target, const QString& prefix)
    : m_target(QFileInfo(target).absoluteFilePath())
{
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    const QDir folder = QFileInfo(m_target).absoluteDir();
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts && m_descriptor < 0; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(letters.size()))];
        m_path = folder.filePath(name);
        m_descriptor =
            ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor < 0 && errno != EEXIST)
            break;
    }
    if (m_descriptor < 0)
        throw DatabaseError(errnoText(errno));
    // Held for as long as this run lives; the kernel lets go when the run is killed.
    if (::flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(m_descriptor);
        ::unlink(QFile::encodeName(m_path).constData());
        throw DatabaseError(errnoText(error));
    }
}

PartialFile::~PartialFile()
{
    if (!m_inPlace) {
        QFile::remove(m_path + JournalSuffix);
        QFile::remove(m_path);
    }
    ::close(m_descriptor);
}

void PartialFile::putInPlace()
{
    const QByteArray from = QFile::encodeName(path());
    const QByteArray to = QFile::encodeName(m_target);
    int error = 0;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        error = errno;
        // A file system without the exclusive rename still refuses a second link.
        if (error == EINVAL || error == ENOSYS) {
            error = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
            if (error == 0)
                ::unlink(from.constData());
        }
    }
    if (error == EEXIST)
        throw DatabaseError(UserText::pick(
            QStringLiteral("the file already exists and was left unchanged."),
            QStringLiteral(
                "پرونده‌ای به همین نام هست و دست‌نخورده ماند.")));
    if (error != 0)
        throw DatabaseError(errnoText(error));
    m_inPlace = true;
}

void PartialFile::replaceTarget()
{
    // The journal of a write cut short in the old file would be played back into
    // the new one.
    QFile::remove(m_target + JournalSuffix);
    if (::rename(QFile::encodeName(path()).constData(), QFile::encodeName(m_target).constData()) != 0)
        throw DatabaseError(errnoText(errno));
    m_inPlace = true;
}

void PartialFile::removeLeftovers(const QString& folder, const QString& prefix)
{
    const QRegularExpression name(
        QStringLiteral("^%1[A-Za-z0-9]{6}(%2)?$").arg(QRegularExpression::escape(prefix), JournalSuffix));
    const QDir directory(folder);
    const QDateTime young = QDateTime::currentDateTimeUtc().addSecs(-YoungSeconds);
    for (const QFileInfo& entry : directory.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.match(entry.fileName()).hasMatch() || entry.fileName().endsWith(JournalSuffix))
            continue;
        if (entry.lastModified().toUTC() > young || !unheld(entry.absoluteFilePath()))
            continue;
        QFile::remove(entry.absoluteFilePath() + JournalSuffix);
        QFile::remove(entry.absoluteFilePath());
    }
    // A journal whose file is gone belongs to no run.
    for (const QFileInfo& entry : directory.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString file = entry.absoluteFilePath().chopped(JournalSuffix.size());
        if (name.match(entry.fileName()).hasMatch() && entry.fileName().endsWith(JournalSuffix) &&
            !QFileInfo::exists(file) && entry.lastModified().toUTC() <= young)
            QFile::remove(entry.absoluteFilePath());
    }
}
