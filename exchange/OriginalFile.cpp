/*
 * Converts an original .mdb file with the companion command into a temporary folder, then reads
 * the contacts from the new database there. The language choice travels to the command through an
 * environment variable. A failed run throws the command's own error text, without its name prefix,
 * or Qt's process error text when stderr is empty.
 */
#include "exchange/OriginalFile.h"

#include "exchange/ContactExchange.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/UserText.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Installed, and built, beside the program.
QString companionCommand()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("phonebook-tool"));
}

} // namespace

QList<ContactRecord> OriginalFile::contacts(const QString& path)
{
    // The folder and all it holds are removed when the function returns. The connection below is
    // declared after it, so it is closed first.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw DatabaseError(folder.errorString());
    QProcess command;
    if (UserText::persian()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(PersianMessagesVariable), QStringLiteral("1"));
        command.setProcessEnvironment(environment);
    }
    command.start(companionCommand(), {QStringLiteral("import-mdb"), path, folder.path()});
    // Waits without a time limit; false means the command could not be run or waited on.
    if (!command.waitForFinished(-1))
        throw DatabaseError(QStringLiteral("%1: %2").arg(UserText::leftToRightPart(companionCommand()),
                                                         command.errorString()));
    if (command.exitStatus() != QProcess::NormalExit || command.exitCode() != 0) {
        QString reason = QString::fromUtf8(command.readAllStandardError()).trimmed();
        // Cuts the 16 characters of "phonebook-tool: ", so the user sees the reason alone.
        if (reason.startsWith(u"phonebook-tool: "))
            reason.remove(0, 16);
        throw DatabaseError(reason.isEmpty() ? command.errorString() : reason);
    }
    Connection connection;
    // The command is expected to leave its output under this name in the folder.
    connection.open(folder.filePath(QStringLiteral("dbphone.mdb")));
    return ContactExchange::load(connection);
}
