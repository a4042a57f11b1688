#include "ReportPrinting.h"

#include "BandReport.h"
#include "DatabaseError.h"
#include "FontSubstitution.h"
#include "NewFile.h"
#include "QueryDataset.h"
#include "SearchStatements.h"
#include "TableDataset.h"
#include "UnitDM.h"
#include "UnitRepList.h"
#include "UnitReport.h"
#include "UnitrepGroup.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QScopeGuard>

namespace {

QList<ReportPage> listPages(const ReportPrinting::Request& request)
{
    // The contact list reads QuerySearch, as in the search window.
    QStringList statement = SearchStatements::allByName();
    if (request.name)
        statement = SearchStatements::byName(*request.name);
    else if (request.groupName)
        statement = SearchStatements::asContacts(SearchStatements::byGroupName(*request.groupName));
    QueryDataset* contacts = DM->QuerySearch;
    contacts->Close();
    contacts->SQL.Clear();
    for (const QString& line : statement)
        contacts->SQL.Add(line);
    contacts->Open();
    TRepList list;
    return list.build();
}

QList<ReportPage> envelopePages(const ReportPrinting::Request& request)
{
    // The data module has read every contact into TableSabt already.
    TableDataset* contacts = DM->TableSabt;
    if (!contacts->Locate(QStringLiteral("Row"), {request.row}, 0))
        throw DatabaseError(QStringLiteral("no contact has row %1.").arg(request.row));
    TReport envelope;
    envelope.fillSlotsFromSearchResult(*contacts, QStringLiteral("Name"));
    return envelope.build();
}

QList<ReportPage> groupPages(const ReportPrinting::Request& request)
{
    // QueryDetail, which the sheet reads, follows QueryMaster's current group.
    QueryDataset* groups = DM->QueryMaster;
    groups->Open();
    if (!groups->Locate(QStringLiteral("Code"), {request.code}, 0))
        throw DatabaseError(QStringLiteral("no group has code %1.").arg(request.code));
    TRepGroup sheet;
    return sheet.build();
}

QList<ReportPage> pagesOf(const ReportPrinting::Request& request)
{
    switch (request.layout) {
    case ReportPrinting::Layout::List:
        return listPages(request);
    case ReportPrinting::Layout::Envelope:
        return envelopePages(request);
    case ReportPrinting::Layout::Group:
        return groupPages(request);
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
    QList<ReportPage> pages;
    try {
        // The reports bind to the data module through DM when they are made.
        const auto dataModule = std::make_unique<TDM>(request.database);
        DM = dataModule.get();
        const auto forget = qScopeGuard([] { DM = nullptr; });
        pages = pagesOf(request);
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("Cannot print from %1: %2")
                                .arg(QDir::toNativeSeparators(request.database), error.text()));
    }
    // The whole file is made in memory first, so that a failure leaves nothing half written.
    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&pdfBytes);
        pdf.setCreator(QCoreApplication::applicationName());
        BandReport::print(pages, pdf);
    }
    NewFile::write(request.output, pdfBytes.data());
    return int(pages.size());
}
