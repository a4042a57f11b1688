/*
 * Lays out banded reports in millimetres and draws the result. A report registers bands and texts
 * with addBand and addText. build then walks the dataset once: it prints the title band on the
 * first page, the column header at the top of each page and the detail band once per row, starting
 * a new page when the next detail band would cross the bottom margin. Texts are fitted only while
 * building, measured on a fixed reference, and stored compactly per page. paintPage therefore
 * draws the same lines in preview, on a printer and in a PDF. print and printPdf send a page
 * range, with copies, to a device or a byte array.
 */
#include "reports/engine/BandReport.h"

#include "reports/engine/PainterCanvas.h"
#include "reports/engine/PdfCanvas.h"
#include "reports/engine/ReportPreview.h"
#include "store/Dataset.h"
#include "widgets/ProgressBox.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double MillimetresPerInch = 25.4;
// Lines are broken once, on a reference of this resolution, so that every
// device prints the same lines.
constexpr int ReferenceDpi = 600;
constexpr double FrameLineWidth = 25.4 / 72; // one point
// Slack for comparing measured sizes, so that a text or band exactly as large as its room still
// counts as fitting despite rounding.
constexpr double Tolerance = 1e-6;
const QString BuildingPagesText = QStringLiteral("آماده کردن صفحه‌ها: %1 صفحه");

// A one-pixel image set to 600 dpi and built once. Fonts and layouts measured on it report widths
// that do not depend on the screen or printer. Its dots per metre are 600 / 25.4 × 1000 ≈ 23622.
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

// Room kept between a framed text and its frame lines, so that a line never
// strikes the first or last letter.
constexpr double InnerMargin = 0.7;
// A one-line text too wide for its box is made smaller down to this share of
// its size; a text that would need more is broken into lines instead. Numbers
// are not broken, since half a telephone number misleads: they shrink much
// further, so that even two numbers in one narrow cell print whole.
constexpr double SmallestShrink = 0.7;
constexpr double SmallestNumberShrink = 0.25;
constexpr double ShrinkStep = 0.1; // points

// Boxes are in millimetres and measurements in reference units. At 600 / 25.4 ≈ 23.62 units per
// millimetre, a 20 mm wide box is about 472 units.
double unitsPerMillimetreOfReference()
{
    return ReferenceDpi / MillimetresPerInch;
}

struct FittedText
{
    // The lines to print, each trimmed of the blanks at its break.
    QStringList lines;
    // The size the lines print at. It is zero only for empty text, and place then uses the font's
    // own size instead.
    double pointSize = 0;
    // Set when a line is wider than the room or when later lines were dropped for lack of height.
    // Painting then clips the text to its room.
    bool overflows = false;
};

// The lines of text that fit the room, broken at word boundaries; the first
// line always prints, cut by the box if it must be.
FittedText wrappedLines(const QString& text, const QFont& font, const QSizeF& room, bool rightToLeft)
{
    const double width = room.width() * unitsPerMillimetreOfReference();
    const double height = room.height() * unitsPerMillimetreOfReference();
    QTextLayout layout(text, font, &referenceDevice());
    QTextOption option(Qt::AlignAbsolute | Qt::AlignRight);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    FittedText fitted;
    fitted.pointSize = font.pointSizeF();
    double used = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The first line is kept even when it is taller than the room. Each later line that would
        // pass the room's height ends the layout, and the rest is dropped.
        if (!fitted.lines.isEmpty() && used + line.height() > height + Tolerance) {
            fitted.overflows = true;
            break;
        }
        // A single word wider than the room cannot be broken further, so the line is kept but
        // marked as overflowing.
        if (line.naturalTextWidth() > width + Tolerance)
            fitted.overflows = true;
        used += line.height();
        fitted.lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return fitted;
}

// A one-line text prints whole: at the layout's size when it fits the room,
// else a little smaller. Longer texts and texts of several lines wrap.
FittedText fittingLines(const QString& text, const QFont& font, const QFontMetricsF& metrics,
                        const QSizeF& room, bool rightToLeft)
{
    // Empty text gives no lines, so nothing is drawn for it.
    if (text.isEmpty())
        return {};
    const double width = room.width() * unitsPerMillimetreOfReference();
    // Text with explicit line breaks is only ever wrapped, never shrunk.
    if (text.contains(QLatin1Char('\n')))
        return wrappedLines(text, font, room, rightToLeft);
    const double natural = metrics.horizontalAdvance(text);
    if (natural <= width + Tolerance)
        return {{text}, font.pointSizeF(), false};
    // Text with no letter, such as digits, dashes and blanks, counts as a number and may shrink to
    // a quarter of its size.
    const bool hasLetters = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    const double smallest = hasLetters ? SmallestShrink : SmallestNumberShrink;
    // Even the smallest allowed size is too wide, so the text wraps at its full size.
    if (natural * smallest > width)
        return wrappedLines(text, font, room, rightToLeft);
    QFont smaller = font;
    // Starts at the size where the width would scale to fit, rounded down to a tenth of a point. A
    // 14 point text 600 units wide in a 500 unit room starts at floor(14 × 500 / 600 / 0.1) × 0.1
    // = 11.6.
    double size = std::floor(font.pointSizeF() * width / natural / ShrinkStep) * ShrinkStep;
    // Steps down a tenth at a time, because the measured width need not scale exactly with size. A
    // 14 point text with letters is tried down to 9.8, the last step above 14 × 0.7 − 0.1.
    for (; size > font.pointSizeF() * smallest - ShrinkStep; size -= ShrinkStep) {
        smaller.setPointSizeF(size);
        if (QFontMetricsF(smaller, &referenceDevice()).horizontalAdvance(text) <= width + Tolerance)
            return {{text}, size, false};
    }
    // No size in range fitted, so the text wraps at its full size.
    return wrappedLines(text, font, room, rightToLeft);
}

QRectF roomIn(const QRectF& box, const ReportFrame& frame)
{
    // A frame on any side moves the text 0.7 mm in from both side edges; the top and bottom stay
    // as they are.
    const bool framed = frame.left || frame.right || frame.top || frame.bottom;
    return framed ? box.adjusted(InnerMargin, 0, -InnerMargin, 0) : box;
}

} // namespace

// Painting uses the same room as fitting, so lines fitted to a width are drawn in that width.
QRectF PlacedText::textRect() const
{
    return roomIn(box, frame);
}

// Rebuilds drawable texts from the page's compact items. Each label's box moves by the item's
// origin: the band's place, or 0,0 for sheet texts. The font takes the fitted size when that
// differs.
QList<PlacedText> ReportPage::texts() const
{
    QList<PlacedText> placed;
    placed.reserve(qsizetype(m_items.size()));
    for (const Item& item : m_items) {
        const ReportLabel& label = *item.label;
        QFont font = label.font;
        if (item.pointSize != float(font.pointSizeF()))
            font.setPointSizeF(item.pointSize);
        const QString text = m_text.mid(item.start, item.length);
        // The item's slice of the shared page string splits back into lines; an empty slice gives
        // no lines rather than one empty line.
        placed.append(PlacedText{label.name, label.box.translated(item.x, item.y),
                                 text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')), font,
                                 label.alignment, label.rightToLeft, label.frame, item.overflows});
    }
    return placed;
}

// Counts allocated capacity rather than size. After endPage releases spare storage, the two are
// close.
qsizetype ReportPage::memoryUsed() const
{
    return qsizetype(sizeof(ReportPage) + m_items.capacity() * sizeof(Item) +
                     m_text.capacity() * sizeof(QChar));
}

// Without a dataset this is the caption. With one, it is the display text of the field in the
// current row, or empty when no field has that name.
QString ReportLabel::text() const
{
    if (!dataset)
        return m_caption;
    const Field* field = dataset->FindField(dataField);
    return field ? field->DisplayText() : QString();
}

// Runs the same fitting that placing does, so a caller can test a text before setting it. It
// returns true for one line, shrunk or not, with nothing cut, and also for empty text.
bool ReportLabel::printsWhole(const QString& text) const
{
    const FittedText fitted = fittingLines(text, font, QFontMetricsF(font, &referenceDevice()),
                                           roomIn(box, frame).size(), rightToLeft);
    return fitted.lines.size() <= 1 && !fitted.overflows;
}

// Holds the state of one build: the pages so far and y, the next band's top on the last page in
// millimetres. Metrics are cached per label pointer, which works because the report owns the
// labels and they outlive the build.
struct BandReport::Builder
{
    const BandReport& report;
    QList<ReportPage> pages;
    double y = 0;
    // Measuring a layout's text in its own font is the common case.
    QHash<const ReportLabel*, QFontMetricsF> metrics;

    void newPage()
    {
        pages.append(ReportPage());
        // Bands start at the top margin on every page.
        y = report.m_top;
    }

    void endPage()
    {
        // Sheet texts, added without a band, go on every page at their own box, measured from the
        // sheet's corner.
        for (const ReportLabel* text : report.m_sheetTexts)
            place(*text, 0, 0);
        ReportPage& page = pages.last();
        // Finished pages are kept for preview and printing, so their spare storage is released
        // here.
        page.m_items.shrink_to_fit();
        page.m_text.squeeze();
    }

    const QFontMetricsF& metricsOf(const ReportLabel& text)
    {
        auto found = metrics.find(&text);
        if (found == metrics.end())
            found = metrics.insert(&text, QFontMetricsF(text.font, &referenceDevice()));
        return *found;
    }

    void place(const ReportLabel& text, double x, double y)
    {
        const FittedText fitted = fittingLines(text.text(), text.font, metricsOf(text),
                                               roomIn(text.box, text.frame).size(), text.rightToLeft);
        ReportPage& page = pages.last();
        const qsizetype start = page.m_text.size();
        // All texts of a page share one string, and each item keeps its start and length. The
        // length is a quint16, so a text is cut to 65535 characters.
        page.m_text += fitted.lines.join(QLatin1Char('\n')).left(std::numeric_limits<quint16>::max());
        // x and y are the band's origin. An empty text keeps its font's own size.
        page.m_items.push_back({&text, float(x), float(y),
                                float(fitted.lines.isEmpty() ? text.font.pointSizeF() : fitted.pointSize),
                                quint32(start), quint16(page.m_text.size() - start), fitted.overflows});
    }

    bool fits(const ReportBand& band) const
    {
        // A band fits while its bottom stays within PageHeight less the bottom margin.
        return y + band.height <= PageHeight - report.m_bottom + Tolerance;
    }

    void print(const ReportBand& band)
    {
        // Each item of the band is offset by the left margin and the current y.
        for (const ReportLabel* item : band.items)
            place(*item, report.m_left, y);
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
    // The report owns the band through unique_ptr, so the returned pointer stays valid as more
    // bands are added. build uses only the first band of each kind.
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
    // Without a band the text is a sheet text, repeated on every page.
    if (band)
        band->items.append(text);
    else
        m_sheetTexts.append(text);
    return text;
}

QList<ReportPage> BandReport::build(const Progress& progress)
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

    Builder builder{*this, {}, 0, {}};
    builder.newPage();
    // The title prints only on the first page.
    if (title)
        builder.print(*title);
    // The walk needs an open dataset with at least one row, so that First lands on a row.
    const bool hasRows = m_dataset && m_dataset->Active() && !m_dataset->isEmpty();
    if (hasRows && detail) {
        // Bound windows follow the walk once, at its end, not row by row.
        m_dataset->DisableControls();
        try {
            m_dataset->First();
            if (header)
                builder.print(*header);
            int rows = 0;
            for (;;) {
                // Room is checked before each row, so a detail band is never split across pages.
                // After a new page the row prints without a second check, so each page holds at
                // least one row.
                if (!builder.fits(*detail)) {
                    builder.endPage();
                    // Progress hears of each finished page with the rows placed so far. A false
                    // answer restores the bound windows and returns no pages, which marks the
                    // build as cancelled.
                    if (progress && !progress(int(builder.pages.size()), rows)) {
                        m_dataset->EnableControls();
                        return {};
                    }
                    builder.newPage();
                    if (header)
                        builder.print(*header);
                }
                builder.print(*detail);
                ++rows;
                m_dataset->Next();
                // Next past the last row sets Eof, which ends the walk after that row has printed.
                if (m_dataset->Eof())
                    break;
            }
        } catch (...) {
            // The bound windows are restored before the error goes on, so a failing dataset call
            // does not leave them frozen.
            m_dataset->EnableControls();
            throw;
        }
        m_dataset->EnableControls();
    } else if (detail) {
        // Nothing to list: one empty row of the detail band.
        builder.print(*detail);
    }
    // The last, partly filled page gets its sheet texts here.
    builder.endPage();
    return builder.pages;
}

void BandReport::paintPage(QPainter& painter, const ReportPage& page, double unitsPerMillimetre)
{
    // A QPainter goes through the same canvas path as the PDF output.
    PainterCanvas canvas(painter);
    paintPage(canvas, page, unitsPerMillimetre);
}

void BandReport::paintPage(PageCanvas& canvas, const ReportPage& page, double unitsPerMillimetre)
{
    // Pages are in millimetres; scale turns them into device units.
    const double scale = unitsPerMillimetre;
    auto onDevice = [scale](const QRectF& box) {
        return QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale);
    };
    const QList<PlacedText> texts = page.texts();
    // Backgrounds first, then texts, then frame lines, so that no box's white
    // covers the frame line of a neighbour it overlaps.
    QList<QRectF> boxes;
    QList<QLineF> frameLines;
    for (const PlacedText& text : texts) {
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
    canvas.fillWhite(boxes);

    for (const PlacedText& text : texts) {
        if (text.lines.isEmpty())
            continue;
        const QRectF room = onDevice(text.textRect());
        // Lines stack downward from the room's top at the canvas's line spacing for the fitted
        // font, with no vertical centring.
        const double height = canvas.lineSpacing(text.font);
        // Cut at the sides; the first line keeps its full height.
        if (text.overflows)
            canvas.clipTo(QRectF(room.left(), room.top(), room.width(), std::max(room.height(), height)));
        // Only the horizontal part of the alignment is used, since lines always start at the top.
        const Qt::Alignment horizontal = text.alignment & Qt::AlignHorizontal_Mask;
        double top = room.top();
        for (const QString& line : text.lines) {
            canvas.drawTextLine(line, QRectF(room.left(), top, room.width(), height), text.font, horizontal,
                                text.rightToLeft);
            top += height;
        }
        if (text.overflows)
            canvas.unclip();
    }
    canvas.drawFrameLines(frameLines, FrameLineWidth * scale);
}

namespace {

// The pages of the range, each copy in turn: begins every page after the
// first, paints it and tells progress.
void printRange(const QList<ReportPage>& pages, const ReportPrintRange& range,
                const BandReport::PrintProgress& progress, const std::function<void()>& newPage,
                const std::function<void(const ReportPage&)>& paint)
{
    // The range is clamped to the built pages, and fewer than one copy still prints once. With
    // pages 0 to 2, a range of 1 to 5 and two copies, pages 1, 2, 1, 2 print.
    const int first = std::max(range.first, 0);
    const int last = std::min(range.last, int(pages.size()) - 1);
    int printed = 0;
    for (int copy = 0; copy < std::max(range.copies, 1); ++copy) {
        for (int i = first; i <= last; ++i) {
            // The device opens with a page, so newPage comes only between pages.
            if (printed > 0)
                newPage();
            paint(pages[i]);
            ++printed;
            // Progress gets the count printed so far across all copies (1 to 4 above). A false
            // answer stops printing at once.
            if (progress && !progress(printed))
                return;
        }
    }
}

} // namespace

QTransform BandReport::printableFit(const QMarginsF& unprintable, double unitsPerMillimetre)
{
    const double width = PageWidth - unprintable.left() - unprintable.right();
    const double height = PageHeight - unprintable.top() - unprintable.bottom();
    // The page is only shrunk, never enlarged, and by the smaller ratio, so it keeps its
    // proportions. A printable width of 200 mm for a 210 mm page, with height to spare, gives
    // about 0.952.
    const double scale = std::clamp(std::min(width / PageWidth, height / PageHeight), Tolerance, 1.0);
    // The smaller page in the middle of the printable area.
    const double left = unprintable.left() + (width - PageWidth * scale) / 2;
    const double top = unprintable.top() + (height - PageHeight * scale) / 2;
    return QTransform::fromTranslate(left * unitsPerMillimetre, top * unitsPerMillimetre).scale(scale, scale);
}

void BandReport::print(const QList<ReportPage>& pages, QPagedPaintDevice& device,
                       const ReportPrintRange& range, const PrintProgress& progress)
{
    // What the printer cannot reach, read before the layout asks for the whole sheet.
    QPageLayout layout = device.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF unprintable = layout.minimumMargins();
    if (layout.mode() != QPageLayout::FullPageMode) {
        layout.setMode(QPageLayout::FullPageMode);
        device.setPageLayout(layout);
    }
    // A4 portrait with zero margins puts the painter's origin at the sheet's corner, where the
    // pages' millimetre coordinates begin.
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&device);
    PainterCanvas canvas(painter);
    // Device units per millimetre from the logical resolution; 600 dpi gives about 23.62.
    const double unitsPerMillimetre = device.logicalDpiX() / MillimetresPerInch;
    const QTransform fit = printableFit(unprintable, unitsPerMillimetre);
    printRange(
        pages, range, progress, [&device] { device.newPage(); },
        [&](const ReportPage& page) {
            // Set before each page, so every page starts from the same fit.
            painter.setTransform(fit);
            paintPage(canvas, page, unitsPerMillimetre);
        });
}

QByteArray BandReport::printPdf(const QList<ReportPage>& pages, const ReportPrintRange& range,
                                const PrintProgress& progress)
{
    QByteArray file;
    // The canvas is given the byte array, which is returned once finish has completed the
    // document.
    PdfCanvas canvas(file, QCoreApplication::applicationName());
    printRange(
        pages, range, progress, [&canvas] { canvas.newPage(); },
        [&canvas](const ReportPage& page) { paintPage(canvas, page, PdfCanvas::UnitsPerMillimetre); });
    canvas.finish();
    return file;
}

void BandReport::Preview()
{
    // A long list takes a while: the user sees it grow and may give it up,
    // and then nothing is previewed.
    const int rows = m_dataset && m_dataset->Active() ? m_dataset->RecordCount() : 0;
    // An inactive or missing dataset gives the progress box no rows to count.
    ProgressBox progress(QApplication::activeWindow(), BuildingPagesText, rows);
    const QList<ReportPage> pages =
        build([&progress](int pagesBuilt, int rowsBuilt) { return progress.advance(rowsBuilt, pagesBuilt); });
    progress.close();
    // build returns no pages only when cancelled, since it always opens a first page.
    if (pages.isEmpty())
        return;

    ReportPreview preview(pages, QApplication::activeWindow());
    preview.exec();
}
