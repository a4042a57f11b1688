#include "tools/ReportPrinting.h"

#include "data/UnitDM.h"
#include "exchange/NewFile.h"
#include "reports/UnitRepList.h"
#include "reports/UnitReport.h"
#include "reports/UnitrepGroup.h"
#include "reports/engine/BandReport.h"
#include "search/SearchQuery.h"
#include "store/DatabaseError.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "widgets/FontSubstitution.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QScopeGuard>

namespace {

std::unique_ptr<BandReport> listReport(const ReportPrinting::Request& request)
{
    // The contact list reads QuerySearch, as in the search window.
    SearchQuery query = SearchQuery::allByName();
    if (request.name)
        query = SearchQuery::byName(*request.name);
    else if (request.groupName)
        query = SearchQuery::byGroupName(*request.groupName).asContacts();
    QueryDataset* contacts = DM->QuerySearch;
    contacts->Close();
    contacts->SQL.Clear();
    for (const QString& line : query.statement())
        contacts->SQL.Add(line);
    contacts->Open();
    return std::make_unique<TRepList>();
}

std::unique_ptr<BandReport> envelopeReport(const ReportPrinting::Request& request)
{
    // The data module has read every contact into TableSabt already.
    TableDataset* contacts = DM->TableSabt;
    if (!contacts->Locate(QStringLiteral("Row"), {request.row}, 0))
        throw DatabaseError(QStringLiteral("no contact has row %1.").arg(request.row));
    auto envelope = std::make_unique<TReport>();
    envelope->fillSlotsFromSearchResult(*contacts, QStringLiteral("Name"));
    return envelope;
}

std::unique_ptr<BandReport> groupReport(const ReportPrinting::Request& request)
{
    // QueryDetail, which the sheet reads, follows QueryMaster's current group.
    QueryDataset* groups = DM->QueryMaster;
    groups->Open();
    if (!groups->Locate(QStringLiteral("Code"), {request.code}, 0))
        throw DatabaseError(QStringLiteral("no group has code %1.").arg(request.code));
    return std::make_unique<TRepGroup>();
}

// The layout asked for, over the rows it prints.
std::unique_ptr<BandReport> reportFor(const ReportPrinting::Request& request)
{
    switch (request.layout) {
    case ReportPrinting::Layout::List:
        return listReport(request);
    case ReportPrinting::Layout::Envelope:
        return envelopeReport(request);
    case ReportPrinting::Layout::Group:
        return groupReport(request);
    }
    Q_UNREACHABLE();
}

} // namespace

std::unique_ptr<QCoreApplication> ReportPrinting::makeApplication(int& argc, char** argv)
{
    // Qt's default platform aborts when it finds no display to connect to.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    FontSubstitution::install();
    return application;
}

int ReportPrinting::print(const Request& request)
{
    // The whole file is made in memory first, so that a failure leaves nothing half written.
    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    int pageCount = 0;
    try {
        // The reports bind to the data module through DM when they are made.
        const auto dataModule = std::make_unique<TDM>(request.database);
        DM = dataModule.get();
        const auto forget = qScopeGuard([] { DM = nullptr; });
        // Built pages refer to their report's texts, so it lives until they are printed.
        const std::unique_ptr<BandReport> report = reportFor(request);
        const QList<ReportPage> pages = report->build();
        QPdfWriter pdf(&pdfBytes);
        pdf.setCreator(QCoreApplication::applicationName());
        BandReport::print(pages, pdf);
        pageCount = int(pages.size());
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("Cannot print from %1: %2")
                                .arg(QDir::toNativeSeparators(request.database), error.text()));
    }
    NewFile::write(request.output, pdfBytes.data());
    return pageCount;
}
