// Makes the README's pictures: starts the whole program on a demo database,
// saves a PNG of each window and writes one PDF of each printed layout.
// Usage: screenshot_maker OUTPUT_FOLDER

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
#include "search/ContactIndex.h"
#include "store/DatabaseError.h"
#include "store/Field.h"
#include "store/QueryDataset.h"
#include "tools/CreateDatabase.h"
#include "widgets/Application.h"
#include "widgets/LabeledEdit.h"

#include <QDir>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// Runs the event loop a few times, because handling one batch of events can post more. Showing,
// raising, layout and repaint requests from the previous step are then handled before anything is
// grabbed.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Shows and raises the window, grabs it into an image and saves it as name.png in the output
// folder. It then hides the window again, so each window is pictured alone. Returns whether the
// PNG was written.
bool saveWindow(QWidget* window, const QDir& output, const QString& name)
{
    window->show();
    window->raise();
    settle();
    const bool saved = window->grab().save(output.filePath(name + QStringLiteral(".png")));
    window->hide();
    settle();
    return saved;
}

void writeReport(BandReport* report, const QDir& output, const QString& name)
{
    // QPdfWriter finishes the PDF when it goes out of scope at the end of this function, after
    // build has read the report's current rows and print has drawn every page.
    QPdfWriter pdf(output.filePath(name + QStringLiteral(".pdf")));
    BandReport::print(report->build(), pdf);
}

} // namespace

int main(int argc, char** argv)
{
    Application application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot_maker OUTPUT_FOLDER\n");
        return 2;
    }
    // A relative folder is made absolute against the starting folder here, because the current
    // folder changes to the temporary database folder further down.
    const QDir output(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));
    if (!output.exists() && !QDir().mkpath(output.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(output.path()));
        return 1;
    }
    // The demo database lives in this temporary folder. The folder is removed when store goes out
    // of scope on return, after the program objects are destroyed.
    QTemporaryDir store;
    try {
        CreateDatabase::create(store.path(), CreateDatabase::Options{.demo = true});
        // The program objects are created with the new database's folder as the current folder.
        QDir::setCurrent(store.path());
        OpenedFromMain = 0;
        CreateProgramObjects();
    } catch (const DatabaseError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    // Form2 is closed and destroyed before any picture is taken, and its global pointer is cleared
    // so that nothing later reaches the deleted window.
    Form2->close();
    delete Form2;
    Form2 = nullptr;

    // Opened as the main window's commands open them, on the demo rows.
    DM->QuerySearch->setActive(true);
    DM->QueryMaster->setActive(true);
    // Closing QueryDetail before opening it again makes it read afresh after QueryMaster is open,
    // even if it was already active.
    DM->QueryDetail->setActive(false);
    DM->QueryDetail->setActive(true);
    bool saved = saveWindow(FormMain, output, QStringLiteral("main-window"));
    // The call comes before "&& saved" so that one failed picture does not skip the rest; with the
    // operands swapped, the short circuit would leave later windows unsaved.
    saved = saveWindow(FSabt, output, QStringLiteral("contact-entry")) && saved;
    saved = saveWindow(FormGroup, output, QStringLiteral("group-window")) && saved;
    saved = saveWindow(FListGroup, output, QStringLiteral("group-picker")) && saved;
    FormSearch->show();
    settle();
    // A name search for the letter م, typed as the keyboard would.
    FormSearch->ESearch->setFocus();
    QTest::sendKeyEvent(QTest::Press, FormSearch->ESearch, Qt::Key_unknown, QStringLiteral("م"),
                        Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, FormSearch->ESearch, Qt::Key_unknown, QStringLiteral("م"),
                        Qt::NoModifier);
    // The result shows once the contacts are read in the background.
    DM->findChild<ContactIndex*>()->waitForReading();
    saved = saveWindow(FormSearch, output, QStringLiteral("search-window")) && saved;
    saved = saveWindow(Form1, output, QStringLiteral("display-by-group")) && saved;

    // The envelope report fills its slots from the current search row, so the search result is
    // moved to its first row beforehand.
    DM->QuerySearch->First();
    Report->fillSlotsFromSearchResult(*DM->QuerySearch, QStringLiteral("Name"));
    writeReport(Report, output, QStringLiteral("report-envelope"));
    writeReport(RepList, output, QStringLiteral("report-contact-list"));
    writeReport(RepGroup, output, QStringLiteral("report-group-sheet"));

    DestroyProgramObjects();
    // The current folder is moved out of the temporary database folder before store removes that
    // folder on return.
    QDir::setCurrent(output.path());
    // Only the PNG pictures are checked; writeReport gives no result, so a PDF that failed to
    // write does not change the exit code.
    if (!saved) {
        std::fprintf(stderr, "a window's picture could not be saved\n");
        return 1;
    }
    return 0;
}
