/*
 * Wraps Qt's static file dialogs so that a preset answer can stand in for the next one:
 * setNextAnswer() stores a path, and whichever dialog is asked for next returns it once and clears
 * it instead of showing anything. Every shown dialog starts in the current directory.
 */
#include "widgets/FileDialog.h"

#include <QDir>
#include <QFileDialog>

namespace {

// Takes the stored answer and leaves none, so only one dialog is answered; next must hold a value.
QString answered(std::optional<QString>& next)
{
    const QString path = *next;
    next.reset();
    return path;
}

} // namespace

QString FileDialog::openFile(QWidget* parent, const QString& caption, const QString& filter)
{
    if (s_nextAnswer)
        return answered(s_nextAnswer);
    return QFileDialog::getOpenFileName(parent, caption, QDir::currentPath(), filter);
}

QString FileDialog::openFolder(QWidget* parent, const QString& caption)
{
    if (s_nextAnswer)
        return answered(s_nextAnswer);
    return QFileDialog::getExistingDirectory(parent, caption, QDir::currentPath());
}

QString FileDialog::saveFile(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& suggestedName)
{
    // Recorded before the preset check, so answered dialogs report their suggestion as well.
    s_lastSuggestedName = suggestedName;
    if (s_nextAnswer)
        return answered(s_nextAnswer);
    return QFileDialog::getSaveFileName(parent, caption, QDir::current().filePath(suggestedName), filter,
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

QString FileDialog::saveOrReplaceFile(QWidget* parent, const QString& caption, const QString& filter,
                                      const QString& suggestedName)
{
    s_lastSuggestedName = suggestedName;
    if (s_nextAnswer)
        return answered(s_nextAnswer);
    return QFileDialog::getSaveFileName(parent, caption, QDir::current().filePath(suggestedName), filter);
}

void FileDialog::setNextAnswer(const QString& path)
{
    s_nextAnswer = path;
}
