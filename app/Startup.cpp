#include "app/Startup.h"

#include "browse/UnitSearch.h"
#include "browse/Unitnama.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "groups/UnitGroup.h"
#include "groups/UnitListGroup.h"
#include "mainwindow/Unit2.h"
#include "mainwindow/UnitMain.h"
#include "reports/UnitRepList.h"
#include "reports/UnitReport.h"
#include "reports/UnitrepGroup.h"
#include "widgets/KeyboardLayout.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <exception>

namespace {

const QString ApplicationErrorTitle = QStringLiteral("Application Error");

template <typename T> void destroy(T*& instance)
{
    delete instance;
    instance = nullptr;
}

} // namespace

// Every object lives until the program ends; they go in the reverse order of
// their making.
void DestroyProgramObjects()
{
    destroy(RepList);
    destroy(RepGroup);
    destroy(Form1);
    destroy(Report);
    destroy(FormSearch);
    destroy(FListGroup);
    destroy(FSabt);
    destroy(DM);
    destroy(FormGroup);
    destroy(Form2);
    destroy(FormMain);
}

void CreateProgramObjects()
{
    FormMain = new TFormMain;
    Form2 = new TForm2;
    Form2->show();
    Form2->setPosition(1);
    FormGroup = new TFormGroup;
    DM = new TDM;
    FSabt = new TFSabt;
    FListGroup = new TFListGroup;
    FormSearch = new TFormSearch;
    Form2->stepIt();
    Report = new TReport;
    Form2->stepIt();
    Form1 = new TForm1;
    Form2->stepIt();
    Form2->stepIt();
    RepGroup = new TRepGroup;
    Form2->stepIt();
    RepList = new TRepList;
}

int RunProgram()
{
    KeyboardLayout::install(KeyboardLayout::PersianLayoutId);
    try {
        CreateProgramObjects();
    } catch (const std::exception& error) {
        MessageBox::error(QString::fromUtf8(error.what()), ApplicationErrorTitle);
        DestroyProgramObjects();
        return 1;
    }
    Form2->close();
    destroy(Form2);
    FormMain->Show();
    const int status = QApplication::exec();
    DestroyProgramObjects();
    return status;
}
