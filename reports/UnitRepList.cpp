/*
 * Builds the contact list report: a column-header band of eight bold headings over a detail band
 * of eight bound cells per contact row. The columns run right to left, from the name at the right
 * edge to the city at the left. The loop creates a heading and a cell for each table entry and
 * stores them in the QRLabelN and QRDBTextN members. All texts use the Mitra font at 12 points.
 */
#include "reports/UnitRepList.h"

#include "data/ContactColumns.h"
#include "store/Dataset.h"

namespace {

// The list's own headings, which differ from the entry window's captions.
const QString QRLabel1Caption = QStringLiteral("نام");
const QString QRLabel2Caption = QStringLiteral("منزل");
const QString QRLabel3Caption = QStringLiteral("محل کار");
const QString QRLabel4Caption = QStringLiteral("فاکس");
const QString QRLabel5Caption = QStringLiteral("موبايل");
const QString QRLabel6Caption = QStringLiteral("کارخانه");
const QString QRLabel7Caption = QStringLiteral("کد پستي");
const QString QRLabel8Caption = QStringLiteral("شهر");

QFont mitra(bool bold)
{
    return QFont(QStringLiteral("Mitra"), 12, bold ? QFont::Bold : QFont::Normal);
}

} // namespace

TRepList* RepList = nullptr;

TRepList::TRepList(Dataset& contacts, QObject* parent) : BandReport(QStringLiteral("RepList"), parent)
{
    // Margins are top 0, bottom 5, left 0 and right 0 millimetres, so a page break comes when the
    // next 6.09 mm row would pass 5 mm from the page's bottom.
    setMargins(0, 5, 0, 0);
    setDataSet(&contacts);
    ColumnHeaderBand1 = addBand(ReportBand::Kind::ColumnHeader, 10.58);
    // The detail band is exactly as tall as its 6.09 mm cells, so the ruled rows join without
    // gaps.
    DetailBand1 = addBand(ReportBand::Kind::Detail, 6.09);
    // Each column a centred heading over a ruled, centred cell, right to left; the name's
    // cell, the rightmost, is closed on its right too and keeps the default alignment.
    struct ListColumn
    {
        // The member to receive each heading; text below is the member to receive each cell.
        ReportLabel** label;
        // A reference to the namespace's own constants, which outlive the report.
        const QString& caption;
        QRectF heading;
        ReportLabel** text;
        ContactColumns::Id column;
        QRectF cell;
    };
    // Boxes are {left, top, width, height} in millimetres within the band. For example, the name
    // cell spans 148.70 to 207.97 mm from the left edge.
    const ListColumn columns[] = {
        {&QRLabel1,
         QRLabel1Caption,
         {148.17, 4.23, 61.65, 6.61},
         &QRDBText1,
         ContactColumns::Name,
         {148.70, 0, 59.27, 6.09}},
        {&QRLabel2,
         QRLabel2Caption,
         {129.65, 4.23, 18.52, 6.61},
         &QRDBText2,
         ContactColumns::Home,
         {129.91, 0, 19.05, 6.09}},
        {&QRLabel3,
         QRLabel3Caption,
         {95.78, 4.23, 34.40, 6.61},
         &QRDBText3,
         ContactColumns::Company,
         {95.78, 0, 34.40, 6.09}},
        {&QRLabel4,
         QRLabel4Caption,
         {76.73, 4.23, 19.05, 6.61},
         &QRDBText4,
         ContactColumns::Fax,
         {76.73, 0, 19.31, 6.09}},
        {&QRLabel5,
         QRLabel5Caption,
         {50.27, 4.23, 26.72, 6.61},
         &QRDBText5,
         ContactColumns::Mobil,
         {50.54, 0, 26.72, 6.09}},
        {&QRLabel6,
         QRLabel6Caption,
         {33.34, 4.23, 17.20, 6.61},
         &QRDBText6,
         ContactColumns::Factory,
         {33.34, 0, 17.20, 6.09}},
        {&QRLabel7,
         QRLabel7Caption,
         {14.82, 4.23, 18.52, 6.61},
         &QRDBText7,
         ContactColumns::Postcod,
         {15.08, 0, 18.52, 6.09}},
        {&QRLabel8,
         QRLabel8Caption,
         {2.12, 4.23, 13.23, 6.61},
         &QRDBText8,
         ContactColumns::City,
         {2.12, 0, 13.23, 6.09}},
    };
    // Numbering follows the table's order, so the objects are named QRLabel1 to QRLabel8 and
    // QRDBText1 to QRDBText8, matching the members they fill.
    int number = 1;
    for (const ListColumn& column : columns) {
        ReportLabel* label =
            addText(ColumnHeaderBand1, QStringLiteral("QRLabel%1").arg(number), column.heading, mitra(true));
        label->setCaption(column.caption);
        label->alignment = Qt::AlignHCenter;
        *column.label = label;
        ReportLabel* text =
            addText(DetailBand1, QStringLiteral("QRDBText%1").arg(number), column.cell, mitra(false));
        text->dataset = &contacts;
        // The cell holds a field name, not a value; ReportLabel::text reads the field for each row
        // as the detail band is placed.
        text->dataField = ContactColumns::name(column.column);
        if (column.column == ContactColumns::Name) {
            text->frame = {true, true, true, true};
        } else {
            text->alignment = Qt::AlignHCenter;
            text->frame = {true, true, true, false};
        }
        *column.text = text;
        ++number;
    }
}
