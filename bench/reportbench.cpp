// Builds the contact list of 100 000 contacts and the address sheet of a
// 1 000-contact group, and prints each figure beside its limit: the time and
// memory of building the pages, of showing them in the print preview, and of
// writing them to PDF.
#include "app/Startup.h"
#include "data/UnitDM.h"
#include "reports/UnitRepList.h"
#include "reports/UnitrepGroup.h"
#include "reports/engine/BandReport.h"
#include "reports/engine/ReportPreview.h"
#include "store/QueryDataset.h"
#include "tools/CreateDatabase.h"
#include "widgets/Application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The database gets this many contacts, and the contact list covers every one of them.
constexpr int Contacts = 100000;
// The UPDATE below gives Code 1 to Rows 1 to this count and Code 2 to every other Row.
constexpr int GroupContacts = 1000;
// With three builds, the sorted times put the median at index 1.
constexpr int BuildRepeats = 3;
constexpr double TargetPagesPerSecond = 100;
// The figure held by the built pages is scaled to 2 000 pages: 30 MB held by 600 pages counts as
// 100 MB, just within the limit.
constexpr double PageMemoryLimitMb = 100; // for 2 000 pages
constexpr double Megabyte = 1024.0 * 1024.0;

// The process's resident memory now.
double residentMb()
{
    // Off Linux the file does not open and every reading is 0, so the growth figures print as 0.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident page count; a missing field reads as 0.
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / Megabyte;
}

double pagesMb(const QList<ReportPage>& pages)
{
    qsizetype bytes = 0;
    for (const ReportPage& page : pages)
        bytes += page.memoryUsed();
    return double(bytes) / Megabyte;
}

void measure(const char* title, BandReport& report, const QString& pdfPath)
{
    std::printf("%s\n", title);
    std::vector<double> buildMs;
    QList<ReportPage> pages;
    double grownMb = 0;
    for (int i = 0; i < BuildRepeats; ++i) {
        // The pages of the previous build are dropped before the memory is read, so the figure
        // shows what this build adds.
        pages.clear();
        const double before = residentMb();
        QElapsedTimer timer;
        timer.start();
        int progressCalls = 0;
        // The callback only counts its calls and returns true each time.
        pages = report.build([&progressCalls](int, int) {
            ++progressCalls;
            return true;
        });
        buildMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        grownMb = residentMb() - before;
        if (i == 0)
            std::printf("  progress reported %d times while building\n", progressCalls);
    }
    std::sort(buildMs.begin(), buildMs.end());
    const double pageCount = double(pages.size());
    const double heldMb = pagesMb(pages);
    // Pages per second divides the page count by the median in seconds: 2 000 pages built in 500
    // ms give 4 000.
    std::printf("  pages %d; build %.0f ms (median of %d), %.0f pages per second\n", int(pages.size()),
                buildMs[buildMs.size() / 2], BuildRepeats, pageCount / (buildMs[buildMs.size() / 2] / 1000));
    std::printf(
        "  built pages hold %.1f MB (%.1f KB a page; %.1f MB for 2 000 pages)    limit %.0f MB for 2 000 "
        "pages    %s\n",
        heldMb, heldMb * 1024 / pageCount, heldMb / pageCount * 2000, PageMemoryLimitMb,
        heldMb / pageCount * 2000 <= PageMemoryLimitMb ? "ok" : "over");
    std::printf("  the process grew by %.1f MB while building\n", grownMb);

    // The preview paints only the pages in view.
    {
        const double before = residentMb();
        QElapsedTimer timer;
        timer.start();
        // The preview lives only inside this block, so its memory is gone before the PDF is timed.
        ReportPreview preview(pages);
        preview.show();
        preview.view()->fitWidth();
        const QPixmap firstScreen = preview.grab();
        const double openMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        // Scrolling to the end makes the second grab paint the last page, and the restarted timer
        // times only that.
        preview.view()->verticalScrollBar()->setValue(preview.view()->verticalScrollBar()->maximum());
        const QPixmap lastScreen = preview.grab();
        std::printf(
            "  preview: first screen painted %.0f ms after the build, the last page %.0f ms later; the "
            "process grew by %.1f MB\n",
            openMs, double(timer.nsecsElapsed()) / 1e6, residentMb() - before);
    }

    // The PDF figure covers both building the PDF bytes and writing them to the file.
    QElapsedTimer timer;
    timer.start();
    {
        QFile pdf(pdfPath);
        // When the file does not open, nothing is written and the size printed is 0.
        if (pdf.open(QIODevice::WriteOnly))
            pdf.write(BandReport::printPdf(pages));
    }
    const double writeMs = double(timer.nsecsElapsed()) / 1e6;
    const double pagesPerSecond = pageCount / (writeMs / 1000);
    std::printf("  write PDF %.0f ms (%.1f MB file): %.0f pages per second    target >= %.0f    %s\n",
                writeMs, double(QFile(pdfPath).size()) / Megabyte, pagesPerSecond, TargetPagesPerSecond,
                pagesPerSecond >= TargetPagesPerSecond ? "ok" : "under");
    // The file is removed only after its size has been printed.
    QFile::remove(pdfPath);
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is set before the application object exists, so the windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    QTemporaryDir folder;
    CreateDatabase::Options options;
    options.demo = true;
    options.groupCount = 10;
    options.contactCount = Contacts;
    const QString path = CreateDatabase::create(folder.path(), options);
    {
        // Group 1 gets exactly the first contacts.
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // Row 1 to 1 000 fall in group 1, so the group sheet has exactly GroupContacts contacts.
        const QByteArray grouping = QByteArrayLiteral("UPDATE Phone SET Code = CASE WHEN Row <= ") +
                                    QByteArray::number(GroupContacts) +
                                    QByteArrayLiteral(" THEN 1 ELSE 2 END");
        sqlite3_exec(db, grouping.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // The program objects are made with the temporary folder as the working directory, where the
    // database was just created.
    QDir::setCurrent(folder.path());
    CreateProgramObjects();
    CloseSplash();

    // QuerySearch is opened first, so the list report builds from its rows.
    DM->QuerySearch->Open();
    std::printf("contact list over %d contacts, by name\n", DM->QuerySearch->RecordCount());
    measure("(list) contact list", *RepList, folder.filePath(QStringLiteral("list.pdf")));

    DM->QueryMaster->Open();
    // QueryDetail is closed and opened again after QueryMaster opens, so its rows are read with
    // the master open.
    DM->QueryDetail->setActive(false);
    DM->QueryDetail->setActive(true);
    std::printf("group sheet over the %d contacts of group %s\n", DM->QueryDetail->RecordCount(),
                qPrintable(DM->QueryMasterCode->AsString()));
    measure("(group) group address sheet", *RepGroup, folder.filePath(QStringLiteral("group.pdf")));
    // Everything is destroyed in reverse order while the application object still exists.
    DestroyProgramObjects();
    return 0;
}
