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

#include <QDir>
#include <QGuiApplication>

namespace {

std::unique_ptr<BandReport> listReport(TDM& data, const ReportPrinting::Request& request)
{
    // The contact list reads QuerySearch, as in the search window.
    SearchQuery query = SearchQuery::allByName();
    if (request.name)
        query = SearchQuery::byName(*request.name);
    else if (request.groupName)
        query = SearchQuery::byGroupName(*request.groupName).asContacts();
    QueryDataset* contacts = data.QuerySearch;
    contacts->Close();
    contacts->SQL.Clear();
    for (const QString& line : query.statement())
        contacts->SQL.Add(line);
    contacts->Open();
    return std::make_unique<TRepList>(*contacts);
}

std::unique_ptr<BandReport> envelopeReport(TDM& data, const ReportPrinting::Request& request)
{
    // The data module has read every contact into TableSabt already.
    TableDataset* contacts = data.TableSabt;
    if (!contacts->Locate(QStringLiteral("Row"), {request.row}, 0))
        throw DatabaseError(QStringLiteral("no contact has row %1.").arg(request.row));
    auto envelope = std::make_unique<TReport>();
    envelope->fillSlotsFromSearchResult(*contacts, QStringLiteral("Name"));
    return envelope;
}

std::unique_ptr<BandReport> groupReport(TDM& data, const ReportPrinting::Request& request)
{
    // QueryDetail, which the sheet reads, follows QueryMaster's current group.
    QueryDataset* groups = data.QueryMaster;
    groups->Open();
    if (!groups->Locate(QStringLiteral("Code"), {request.code}, 0))
        throw DatabaseError(QStringLiteral("no group has code %1.").arg(request.code));
    return std::make_unique<TRepGroup>(*data.QueryDetail);
}

// The layout asked for, over the rows of data it prints.
std::unique_ptr<BandReport> reportFor(TDM& data, const ReportPrinting::Request& request)
{
    switch (request.layout) {
    case ReportPrinting::Layout::List:
        return listReport(data, request);
    case ReportPrinting::Layout::Envelope:
        return envelopeReport(data, request);
    case ReportPrinting::Layout::Group:
        return groupReport(data, request);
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
    QByteArray pdf;
    int pageCount = 0;
    try {
        // A data module of its own, which the report is given its rows from.
        TDM data(request.database);
        // Built pages refer to their report's texts, so it lives until they are printed.
        const std::unique_ptr<BandReport> report = reportFor(data, request);
        const QList<ReportPage> pages = report->build();
        pdf = BandReport::printPdf(pages);
        pageCount = int(pages.size());
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("Cannot print from %1: %2")
                                .arg(QDir::toNativeSeparators(request.database), error.text()));
    }
    NewFile::write(request.output, pdf);
    return pageCount;
}
