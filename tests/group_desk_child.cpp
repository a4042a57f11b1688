// Another desk adding groups through its own group window, on the store its
// working folder or the environment names.
//   group_desk_child COUNT PREFIX
// It says "ready" once the window shows its next code, waits for a line on its
// standard input, then adds COUNT groups named PREFIX1, PREFIX2, ... with Enter,
// and says each box that came up on its standard output.
#include "app/Startup.h"
#include "groups/UnitGroup.h"
#include "tests/support/BoxWatcher.h"
#include "widgets/Application.h"
#include "widgets/LabeledEdit.h"

#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    Application application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 2;
    const int count = arguments[1].toInt();
    const QString prefix = arguments[2];
    CreateProgramObjects();
    CloseSplash();
    BoxWatcher boxes;
    QTimer::singleShot(0, FormGroup, [&] {
        std::printf("ready\n");
        std::fflush(stdout);
        std::string go;
        std::getline(std::cin, go);
        for (int i = 1; i <= count; ++i) {
            FormGroup->name->setText(prefix + QString::number(i));
            QTest::keyClick(FormGroup->name, Qt::Key_Return);
        }
        FormGroup->Close();
    });
    FormGroup->ShowModal();
    for (const QString& text : boxes.texts)
        std::printf("box: %s\n", qPrintable(text));
    DestroyProgramObjects();
    return boxes.texts.isEmpty() ? 0 : 1;
}
