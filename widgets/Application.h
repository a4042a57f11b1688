#pragma once

#include "widgets/QtPersianTexts.h"

#include <QApplication>

// The program's application object: right-to-left everywhere, Qt's own texts in
// Persian, its style and its message boxes fitted to right-to-left dialogs
// (ProgramStyle, JoinedCaptions), the layouts' font names resolved to installed Persian
// fonts, and a last-resort error handler. The windows' handlers show their errors
// themselves (ErrorBox); an exception that still escapes an event handler, such as one
// of a Qt widget's own overrides that the program has not wrapped, ends in the same
// error box and the program goes on.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QtPersianTexts m_qtTexts;
};
