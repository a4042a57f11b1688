#include "widgets/Application.h"

#include "store/UserText.h"
#include "widgets/ErrorBox.h"
#include "widgets/FontSubstitution.h"
#include "widgets/JoinedCaptions.h"
#include "widgets/ProgramStyle.h"

#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setLayoutDirection(Qt::RightToLeft);
    // The program ends by its exit command or with its main window, never because
    // the last window shown (with the main window hidden behind it) was closed.
    setQuitOnLastWindowClosed(false);
    // Standard buttons and dialogs read in Persian.
    installTranslator(&m_qtTexts);
    setStyle(new ProgramStyle);
    installEventFilter(new JoinedCaptions(this));
    FontSubstitution::install();
    UserText::setPersian(true);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
        ErrorBox::show(std::current_exception());
    }
    return false;
}
