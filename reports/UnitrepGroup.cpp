/*
 * Defines the layout of the group sheet: a single detail band, which BandReport::build prints once
 * for each row of groupMembers. Three captions on the right label the address, telephone and
 * postcode lines. Six texts are bound to the row's City, Ad1, Ad2, Name, Company and Postcod
 * fields. Boxes are in millimetres, measured from the band's top and the left margin, which is
 * where build places the band.
 */
#include "reports/UnitrepGroup.h"

#include "store/Dataset.h"

namespace {
const QString LaddCaption = QStringLiteral("آدرس  :");
const QString LTelCaption = QStringLiteral("تلفن  :");
const QString LPCCaption = QStringLiteral("کد پستي :");
} // namespace

TRepGroup* RepGroup = nullptr;

TRepGroup::TRepGroup(Dataset& groupMembers, QObject* parent) : BandReport(QStringLiteral("RepGroup"), parent)
{
    setMargins(10, 10, 10, 10);
    setDataSet(&groupMembers);
    // This is the sheet's only band. build starts a new page whenever the next block would cross
    // the bottom margin, so the band's height decides how many blocks share a page.
    DetailBand1 = addBand(ReportBand::Kind::Detail, 53.71);
    const QFont nazanin(QStringLiteral("Nazanin"), 13);
    Ladd = addText(DetailBand1, QStringLiteral("Ladd"), QRectF(173.57, 2.12, 15.08, 7.14), nazanin);
    Ladd->setCaption(LaddCaption);
    QRDBText3 = addText(DetailBand1, QStringLiteral("QRDBText3"), QRectF(93.13, 2.12, 79.38, 7.14), nazanin);
    // A text with a dataset prints the display text of that field in the row that is current while
    // the page is built. If the dataset has no field of that name, it prints nothing.
    QRDBText3->dataset = &groupMembers;
    QRDBText3->dataField = QStringLiteral("City");
    QRDBText1 = addText(DetailBand1, QStringLiteral("QRDBText1"), QRectF(95.25, 10.58, 79.38, 7.14), nazanin);
    QRDBText1->dataset = &groupMembers;
    QRDBText1->dataField = QStringLiteral("Ad1");
    QRDBText2 = addText(DetailBand1, QStringLiteral("QRDBText2"), QRectF(95.25, 19.05, 79.38, 7.14), nazanin);
    QRDBText2->dataset = &groupMembers;
    QRDBText2->dataField = QStringLiteral("Ad2");
    QRDBText4 =
        addText(DetailBand1, QStringLiteral("QRDBText4"), QRectF(131.23, 26.46, 42.60, 7.14), nazanin);
    QRDBText4->dataset = &groupMembers;
    QRDBText4->dataField = QStringLiteral("Name");
    LTel = addText(DetailBand1, QStringLiteral("LTel"), QRectF(175.68, 34.66, 15.08, 7.14), nazanin);
    LTel->setCaption(LTelCaption);
    QRDBText5 =
        addText(DetailBand1, QStringLiteral("QRDBText5"), QRectF(131.23, 34.66, 43.13, 7.14), nazanin);
    QRDBText5->dataset = &groupMembers;
    QRDBText5->dataField = QStringLiteral("Company");
    LPC = addText(DetailBand1, QStringLiteral("LPC"), QRectF(175.68, 42.33, 15.08, 7.14), nazanin);
    LPC->setCaption(LPCCaption);
    QRDBText6 =
        addText(DetailBand1, QStringLiteral("QRDBText6"), QRectF(130.70, 42.33, 43.66, 7.14), nazanin);
    QRDBText6->dataset = &groupMembers;
    QRDBText6->dataField = QStringLiteral("Postcod");
}
