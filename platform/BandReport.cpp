/*
 * Lays out band reports in millimetres and paints them on paged devices. build uses the first band
 * of each kind: the title once, then one detail band per dataset row, with the column header
 * before the first row and again at the top of each new page; a new page starts when the next
 * detail band would cross the bottom margin. Sheet texts are added to each page as it ends. Every
 * placed text has its lines already broken on a fixed reference resolution, so a preview and a PDF
 * print the same lines, and paintPage only scales millimetres to the device. print sets A4
 * portrait with no margins and paints the pages in order, and Preview hands the same pages to a
 * print preview dialog.
 */
#include "BandReport.h"

#include "Dataset.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextLayout>

namespace {

constexpr double MillimetresPerInch = 25.4;
// Lines are broken once, on a reference of this resolution, so that every
// device prints the same lines.
constexpr int ReferenceDpi = 600;
constexpr double FrameLineWidth = 25.4 / 72; // one point
// Slack for comparisons of millimetres and layout units, so that a band or line that fits exactly
// is not pushed off by rounding.
constexpr double Tolerance = 1e-6;

// A 1×1 image whose resolution is set to 600 dpi, about 23622 dots per metre (600 / 25.4 × 1000).
// It is built once, on first use, and shared by every measurement.
QPaintDevice& referenceDevice()
{
    static QImage image = [] {
        QImage reference(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = qRound(ReferenceDpi / MillimetresPerInch * 1000);
        reference.setDotsPerMeterX(dotsPerMetre);
        reference.setDotsPerMeterY(dotsPerMetre);
        return reference;
    }();
    return image;
}

// overflows is set when a line is wider than the box or the lines need more height than the box
// has; paintPage then clips that text to its box.
struct FittedText
{
    QStringList lines;
    bool overflows = false;
};

// The lines of text that fit the box, broken at word boundaries; the first
// line always prints, cut by the box if it must be.
FittedText fittingLines(const QString& text, const QFont& font, const QRectF& box, bool rightToLeft)
{
    // Empty text gives no lines and no overflow, so paintPage draws only the box's background and
    // frame.
    if (text.isEmpty())
        return {};
    // Box sizes are converted from millimetres to reference units, about 23.62 per millimetre. For
    // example, a 59.27 mm list cell is about 1400 units wide.
    const double unitsPerMillimetre = ReferenceDpi / MillimetresPerInch;
    const double width = box.width() * unitsPerMillimetre;
    const double height = box.height() * unitsPerMillimetre;
    const QFontMetricsF metrics(font, &referenceDevice());
    // Fast path: a single line that fits the width is kept whole without a layout, and it
    // overflows only if its line spacing is taller than the box.
    if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= width)
        return {{text}, metrics.lineSpacing() > height + Tolerance};

    QTextLayout layout(text, font, &referenceDevice());
    // Only where the lines break matters here; the alignment used when drawing comes from the
    // label itself.
    QTextOption option(Qt::AlignAbsolute | Qt::AlignRight);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    FittedText fitted;
    double used = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Each line gets the full box width; a single word wider than that stays on its own line
        // and marks the text as overflowing.
        line.setLineWidth(width);
        if (line.naturalTextWidth() > width + Tolerance)
            fitted.overflows = true;
        // The first line is always kept, even if it is taller than the box. A later line that
        // would pass the box's bottom ends the loop and marks overflow.
        if (!fitted.lines.isEmpty() && used + line.height() > height + Tolerance) {
            fitted.overflows = true;
            break;
        }
        used += line.height();
        // Each line is kept as its own trimmed piece of the text, so paintPage draws it with one
        // drawText call and does not break it again.
        fitted.lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Also catches a first line that is taller than the box on its own, which the loop keeps
    // without checking.
    fitted.overflows = fitted.overflows || used > height + Tolerance;
    return fitted;
}

} // namespace

// A label with no dataset shows its caption. A bound label shows its field's display text for the
// dataset's current row, or nothing if the dataset has no field of that name.
QString ReportLabel::text() const
{
    if (!dataset)
        return m_caption;
    const Field* field = dataset->FindField(dataField);
    return field ? field->DisplayText() : QString();
}

// Holds the pages built so far and y, the position down the current page in millimetres, which
// newPage resets to the top margin.
struct BandReport::Builder
{
    const BandReport& report;
    QList<ReportPage> pages;
    double y = 0;

    void newPage()
    {
        pages.append(ReportPage());
        y = report.m_top;
    }

    // Sheet texts go at their own boxes, not shifted by margins or y, on every page. They are
    // added after that page's bands, so they are painted after them.
    void endPage()
    {
        for (const ReportLabel* text : report.m_sheetTexts)
            place(*text, text->box);
    }

    void place(const ReportLabel& text, const QRectF& box)
    {
        const FittedText fitted = fittingLines(text.text(), text.font, box, text.rightToLeft);
        pages.last().texts.append(PlacedText{text.name, box, fitted.lines, text.font, text.alignment,
                                             text.rightToLeft, text.frame, fitted.overflows});
    }

    bool fits(const ReportBand& band) const
    {
        // For example, with a bottom margin of 5 mm, a 6.09 mm detail band fits while y + 6.09
        // stays within PageHeight − 5.
        return y + band.height <= PageHeight - report.m_bottom + Tolerance;
    }

    void print(const ReportBand& band)
    {
        // Item boxes are relative to the band's top-left corner, so they are shifted by the left
        // margin and the band's place down the page.
        for (const ReportLabel* item : band.items)
            place(*item, item->box.translated(report.m_left, y));
        y += band.height;
    }
};

BandReport::BandReport(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

BandReport::~BandReport() = default;

void BandReport::setMargins(double top, double bottom, double left, double right)
{
    m_top = top;
    m_bottom = bottom;
    m_left = left;
    m_right = right;
}

ReportBand* BandReport::addBand(ReportBand::Kind kind, double height)
{
    // Bands are kept in the order they were added, and build takes the first band of each kind, so
    // a later band of the same kind is never printed.
    m_bands.push_back(std::make_unique<ReportBand>(ReportBand{kind, height, {}}));
    return m_bands.back().get();
}

ReportLabel* BandReport::addText(ReportBand* band, const QString& name, const QRectF& box, const QFont& font)
{
    m_texts.push_back(std::make_unique<ReportLabel>());
    ReportLabel* text = m_texts.back().get();
    text->name = name;
    text->box = box;
    text->font = font;
    // Without a band, the text becomes a sheet text that endPage repeats on every page.
    if (band)
        band->items.append(text);
    else
        m_sheetTexts.append(text);
    return text;
}

QList<ReportPage> BandReport::build()
{
    auto bandOf = [this](ReportBand::Kind kind) -> const ReportBand* {
        for (const auto& band : m_bands) {
            if (band->kind == kind)
                return band.get();
        }
        return nullptr;
    };
    const ReportBand* title = bandOf(ReportBand::Kind::Title);
    const ReportBand* header = bandOf(ReportBand::Kind::ColumnHeader);
    const ReportBand* detail = bandOf(ReportBand::Kind::Detail);

    Builder builder{*this, {}, 0};
    builder.newPage();
    if (title)
        builder.print(*title);
    const bool hasRows = m_dataset && m_dataset->Active() && !m_dataset->isEmpty();
    if (hasRows && detail) {
        // Bound windows follow the walk once, at its end, not row by row.
        m_dataset->DisableControls();
        // If any dataset call throws, the handler turns controls back on before rethrowing, so
        // bound windows are not left frozen.
        try {
            m_dataset->First();
            if (header)
                builder.print(*header);
            // The fit test runs before each detail band, so a page break, with the header
            // repeated, happens just before the row that would cross the bottom margin.
            for (;;) {
                if (!builder.fits(*detail)) {
                    builder.endPage();
                    builder.newPage();
                    if (header)
                        builder.print(*header);
                }
                builder.print(*detail);
                m_dataset->Next();
                // Eof is tested after Next, so the last row is printed before the loop ends;
                // hasRows ensures there is a first row to print.
                if (m_dataset->Eof())
                    break;
            }
        } catch (...) {
            m_dataset->EnableControls();
            throw;
        }
        m_dataset->EnableControls();
    } else if (detail) {
        // Nothing to list: one empty row of the detail band.
        builder.print(*detail);
    }
    // The last page also gets the sheet texts, and since newPage ran before the title, build
    // always returns at least one page.
    builder.endPage();
    return builder.pages;
}

void BandReport::paintPage(QPainter& painter, const ReportPage& page, double unitsPerMillimetre)
{
    const double scale = unitsPerMillimetre;
    auto onDevice = [scale](const QRectF& box) {
        return QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale);
    };
    // Backgrounds first, then texts, then frame lines, so that no box's white
    // covers the frame line of a neighbour it overlaps.
    QList<QRectF> boxes;
    QList<QLineF> frameLines;
    for (const PlacedText& text : page.texts) {
        const QRectF box = onDevice(text.box);
        boxes.append(box);
        if (text.frame.top)
            frameLines.append(QLineF(box.topLeft(), box.topRight()));
        if (text.frame.bottom)
            frameLines.append(QLineF(box.bottomLeft(), box.bottomRight()));
        if (text.frame.left)
            frameLines.append(QLineF(box.topLeft(), box.bottomLeft()));
        if (text.frame.right)
            frameLines.append(QLineF(box.topRight(), box.bottomRight()));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // All backgrounds are drawn in one call before any text.
    painter.drawRects(boxes.constData(), int(boxes.size()));

    painter.setPen(Qt::black);
    // A page repeats a few fonts many times over.
    QHash<QString, double> lineHeights;
    for (int i = 0; i < page.texts.size(); ++i) {
        const PlacedText& text = page.texts[i];
        if (text.lines.isEmpty())
            continue;
        const QRectF& box = boxes[i];
        // Only overflowing texts are clipped, so that a cut line or an oversized first line does
        // not spill outside its box; the save and restore undo the clip for the next text.
        if (text.overflows) {
            painter.save();
            painter.setClipRect(box);
        }
        painter.setFont(text.font);
        painter.setLayoutDirection(text.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const QString key = text.font.key();
        auto height = lineHeights.find(key);
        if (height == lineHeights.end())
            height = lineHeights.insert(key, QFontMetricsF(text.font, painter.device()).lineSpacing());
        // The vertical part of the label's alignment is dropped, because lines always stack from
        // the box's top. AlignAbsolute keeps left and right from swapping under a right-to-left
        // layout direction.
        const Qt::Alignment horizontal = (text.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute;
        double top = box.top();
        for (const QString& line : text.lines) {
            painter.drawText(QRectF(box.left(), top, box.width(), *height), horizontal | Qt::AlignTop, line);
            top += *height;
        }
        if (text.overflows)
            painter.restore();
    }

    // A one-point line in device units; for example, about 8.33 units at 600 dpi (0.3528 mm ×
    // 23.62). Flat caps end each line exactly at the box corner.
    QPen framePen(Qt::black, FrameLineWidth * scale);
    framePen.setCapStyle(Qt::FlatCap);
    painter.setPen(framePen);
    painter.drawLines(frameLines.constData(), int(frameLines.size()));
}

void BandReport::print(const QList<ReportPage>& pages, QPagedPaintDevice& device)
{
    // Page size, orientation and margins are set before the painter begins on the device.
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&device);
    const double unitsPerMillimetre = device.logicalDpiX() / MillimetresPerInch;
    for (int i = 0; i < pages.size(); ++i) {
        // A new device page is started between pages only, because the painter already begins on
        // the first one.
        if (i > 0)
            device.newPage();
        paintPage(painter, pages[i], unitsPerMillimetre);
    }
}

void BandReport::Preview()
{
    // Pages are built once, before the dialog opens. paintRequested can fire again, for example on
    // a zoom or a page-setup change, and each time it repaints these same pages; the lambda
    // captures them by reference, and they outlive exec.
    const QList<ReportPage> pages = build();
    QPrinter printer(QPrinter::HighResolution);
    // Full-page mode puts the origin at the paper's corner, which matches the zero margins that
    // print sets.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    preview.setLayoutDirection(Qt::RightToLeft);
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
            [&pages](QPrinter* target) { print(pages, *target); });
    preview.exec();
}
