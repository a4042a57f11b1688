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
    // A file to write that may be there already: the dialog asks before it is
    // replaced, as file dialogs do; empty when the user gives up.
    static QString saveOrReplaceFile(QWidget* parent, const QString& caption, const QString& filter,
                                     const QString& suggestedName);

    // The next dialog is not shown and returns `path` instead (empty: given up).
    static void setNextAnswer(const QString& path);
    // The name the last dialog for a new file offered, whether shown or answered in advance.
    static QString lastSuggestedName() { return s_lastSuggestedName; }

private:
    static inline std::optional<QString> s_nextAnswer;
    static inline QString s_lastSuggestedName;
};
