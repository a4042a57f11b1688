#pragma once

#include <QObject>

class QMessageBox;

// A message box's button captions shown whole: the underline of a mnemonic splits a
// Persian word's joined letters, as Qt's Persian "&بله" and "&نه" would show. The
// letter still answers the box from the keyboard. Installed on the application, it
// does the same for the boxes Qt's own dialogs show, such as a file dialog's question
// whether to replace a file.
class JoinedCaptions : public QObject
{
public:
    using QObject::QObject;

    static void apply(QMessageBox* box);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
