#include "app/Startup.h"

#include "app/ProgramObjects.h"
#include "data/UnitDM.h"
#include "mainwindow/ToolsMenu.h"
#include "mainwindow/UnitMain.h"
#include "widgets/KeyboardLayout.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QTimer>
#include <exception>
#include <memory>

namespace {

const QString ApplicationErrorTitle = QStringLiteral("Application Error");

// The objects that tests and benchmarks drive between CreateProgramObjects and
// DestroyProgramObjects.
std::unique_ptr<ProgramObjects> createdObjects;

} // namespace

void CreateProgramObjects()
{
    createdObjects = std::make_unique<ProgramObjects>();
    createdObjects->create();
}

void CloseSplash()
{
    createdObjects->closeSplash();
}

void DestroyProgramObjects()
{
    createdObjects.reset();
}

int RunProgram()
{
    KeyboardLayout::install(KeyboardLayout::PersianLayoutId);
    // Every object lives until the program ends.
    ProgramObjects program;
    try {
        program.create();
    } catch (const std::exception& error) {
        MessageBox::error(QString::fromUtf8(error.what()), ApplicationErrorTitle);
        return 1;
    }
    program.closeSplash();
    FormMain->Tools->startAutomaticSync();
    FormMain->Show();
    // A server whose text rules stay older than the program's says so once, over
    // the main window.
    const QString notice = DM->ADOConnection.notice();
    if (!notice.isEmpty())
        QTimer::singleShot(0, FormMain, [notice] { MessageBox::information(notice); });
    return QApplication::exec();
}
