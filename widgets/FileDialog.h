#pragma once

#include <QString>
#include <optional>

class QWidget;

// Every file the user picks goes through here, so that tests can answer the
// dialogs in advance instead of showing them, as they answer message boxes.
class FileDialog
{
public:
    // A file to read; empty when the user gives up.
    static QString openFile(QWidget* parent, const QString& caption, const QString& filter);
    // A folder to read, such as one of vCard files; empty when the user gives up.
    static QString openFolder(QWidget* parent, const QString& caption);
    // A new file to write; empty when the user gives up. Asking to replace a file is
    // left to the writer, which never replaces one.
    static QString saveFile(QWidget* parent, const QString& caption, const QString& filter,
                            const QString& suggestedName);

    // The next dialog is not shown and returns `path` instead (empty: given up).
    static void setNextAnswer(const QString& path);

private:
    static inline std::optional<QString> s_nextAnswer;
};
