#include "reports/engine/PdfCanvas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

constexpr double PointsPerInch = 72;
// Qt's metrics are read at this resolution and scaled to points, so that
// rounding to whole pixels moves nothing by more than a tenth of a point.
constexpr int MetricsDpi = 720;
constexpr double A4Width = 210 * PdfCanvas::UnitsPerMillimetre;
constexpr double A4Height = 297 * PdfCanvas::UnitsPerMillimetre;

const QPaintDevice& metricsDevice()
{
    static QImage image = [] {
        QImage reference(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = qRound(MetricsDpi / 0.0254);
        reference.setDotsPerMeterX(dotsPerMetre);
        reference.setDotsPerMeterY(dotsPerMetre);
        return reference;
    }();
    return image;
}

cairo_status_t appendTo(void* output, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(output)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// The faces Qt prints the font in (its substitutes, in order), for fontconfig.
PangoFontDescription* pangoFontOf(const QFont& font)
{
    QStringList families = QFont::substitutes(font.family());
    if (families.isEmpty())
        families << font.family();
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, families.join(QLatin1Char(',')).toUtf8().constData());
    pango_font_description_set_weight(description, PangoWeight(font.weight()));
    pango_font_description_set_style(description, font.italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_size(description, int(font.pointSizeF() * PANGO_SCALE + 0.5));
    return description;
}

// The characters of one glyph cluster: stored bytes [start, end) of a run's
// text, drawn by the run's glyphs [firstGlyph, endGlyph).
struct Cluster
{
    int start;
    int end;
    int firstGlyph;
    int endGlyph;
};

bool isDrawn(const PangoGlyphInfo& glyph)
{
    return glyph.glyph != PANGO_GLYPH_EMPTY && !(glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG);
}

// A mark, a half-space or a joiner belongs to the letter before it: poppler
// would set a mark drawn above the baseline on a line of its own, and drops a
// character that has no glyph.
bool belongsToLetterBefore(const char* text)
{
    const gunichar c = g_utf8_get_char(text);
    return g_unichar_ismark(c) || c == 0x200C || c == 0x200D;
}

// The run's clusters from left to right, each mark, half-space or joiner
// joined to the letter before it in stored order.
std::vector<Cluster> clustersOf(const char* text, const PangoGlyphItem* run)
{
    const PangoGlyphString* shaped = run->glyphs;
    const PangoItem* item = run->item;
    // Where each cluster's characters end: at the next cluster's start in stored order.
    std::vector<int> starts(shaped->log_clusters, shaped->log_clusters + shaped->num_glyphs);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<Cluster> clusters;
    for (int i = 0; i < shaped->num_glyphs;) {
        const int start = shaped->log_clusters[i];
        const auto next = std::upper_bound(starts.begin(), starts.end(), start);
        const int first = i;
        while (i < shaped->num_glyphs && shaped->log_clusters[i] == start)
            ++i;
        clusters.push_back({start, next == starts.end() ? item->length : *next, first, i});
    }
    // In a right-to-left run the letter before a cluster in stored order is
    // the one to its right.
    const bool rightToLeft = item->analysis.level % 2 == 1;
    if (rightToLeft)
        std::reverse(clusters.begin(), clusters.end());
    std::vector<Cluster> joined;
    for (const Cluster& cluster : clusters) {
        if (!joined.empty() && belongsToLetterBefore(text + item->offset + cluster.start)) {
            Cluster& letter = joined.back();
            letter.end = cluster.end;
            letter.firstGlyph = std::min(letter.firstGlyph, cluster.firstGlyph);
            letter.endGlyph = std::max(letter.endGlyph, cluster.endGlyph);
        } else {
            joined.push_back(cluster);
        }
    }
    if (rightToLeft)
        std::reverse(joined.begin(), joined.end());
    return joined;
}

// Appends the cluster's characters as a reader meets them on the page: a
// right-to-left cluster's from right to left. A PDF reader takes the glyphs
// from left to right and turns each right-to-left stretch around, characters
// and all; the two letters of a lam-alef ligature then come out in their
// stored order.
void appendAsSeen(QByteArray& seen, const char* text, int length, bool rightToLeft)
{
    if (!rightToLeft) {
        seen.append(text, length);
        return;
    }
    const char* end = text + length;
    while (end > text) {
        const char* previous = g_utf8_find_prev_char(text, end);
        seen.append(previous, end - previous);
        end = previous;
    }
}

// A line shaped once, its glyphs placed from a pen at 0 on a baseline at 0.
struct ShapedLine
{
    // The glyphs of one face, each cluster's characters going with one glyph
    // of it, the widest, so that a reader finds them in its place on the baseline.
    struct Run
    {
        cairo_scaled_font_t* font;
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> clusters;
        QByteArray text;
    };

    std::vector<Run> runs;
    double left = 0; // where the line's logical extent starts, from the pen
    double width = 0;

    ShapedLine() = default;
    ShapedLine(const ShapedLine&) = delete;
    ShapedLine& operator=(const ShapedLine&) = delete;
    ~ShapedLine()
    {
        for (const Run& run : runs)
            cairo_scaled_font_destroy(run.font);
    }
};

// The layout's first line glyph by glyph from left to right.
std::unique_ptr<ShapedLine> shapeLine(PangoLayout* layout)
{
    auto shapedLine = std::make_unique<ShapedLine>();
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    shapedLine->left = double(logical.x) / PANGO_SCALE;
    shapedLine->width = double(logical.width) / PANGO_SCALE;
    const char* text = pango_layout_get_text(layout);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    double penX = 0;
    for (GSList* runs = line ? line->runs : nullptr; runs; runs = runs->next) {
        const auto* run = static_cast<PangoGlyphItem*>(runs->data);
        const PangoGlyphString* shaped = run->glyphs;
        const PangoItem* item = run->item;
        const bool rightToLeft = item->analysis.level % 2 == 1;
        ShapedLine::Run& drawn = shapedLine->runs.emplace_back();
        drawn.font = cairo_scaled_font_reference(
            pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font)));
        for (const Cluster& cluster : clustersOf(text, run)) {
            int carrier = -1;
            for (int i = cluster.firstGlyph; i < cluster.endGlyph; ++i) {
                if (isDrawn(shaped->glyphs[i]) && (carrier < 0 || shaped->glyphs[i].geometry.width >
                                                                      shaped->glyphs[carrier].geometry.width))
                    carrier = i;
            }
            const int length = cluster.end - cluster.start;
            if (carrier < 0 && length > 0)
                drawn.clusters.push_back({length, 0});
            for (int i = cluster.firstGlyph; i < cluster.endGlyph; ++i) {
                const PangoGlyphInfo& glyph = shaped->glyphs[i];
                if (isDrawn(glyph)) {
                    drawn.glyphs.push_back({glyph.glyph, penX + double(glyph.geometry.x_offset) / PANGO_SCALE,
                                            double(glyph.geometry.y_offset) / PANGO_SCALE});
                    drawn.clusters.push_back({i == carrier ? length : 0, 1});
                }
                penX += double(glyph.geometry.width) / PANGO_SCALE;
            }
            appendAsSeen(drawn.text, text + item->offset + cluster.start, length, rightToLeft);
        }
    }
    return shapedLine;
}

// Draws the line with its pen at x on the baseline.
void showLine(cairo_t* context, const ShapedLine& line, double x, double baseline,
              std::vector<cairo_glyph_t>& placed)
{
    for (const ShapedLine::Run& run : line.runs) {
        placed.resize(run.glyphs.size());
        for (size_t i = 0; i < placed.size(); ++i)
            placed[i] = {run.glyphs[i].index, x + run.glyphs[i].x, baseline + run.glyphs[i].y};
        cairo_set_scaled_font(context, run.font);
        cairo_show_text_glyphs(context, run.text.constData(), int(run.text.size()), placed.data(),
                               int(placed.size()), run.clusters.data(), int(run.clusters.size()),
                               cairo_text_cluster_flags_t(0));
    }
}

// The frame lines with every run of touching or overlapping pieces of one
// horizontal or vertical line joined into one: the same ink in a fraction of
// the file, where neighbouring boxes share their edges.
std::vector<QLineF> joinedFrameLines(const QList<QLineF>& lines)
{
    // A line along x (horizontal) or y (vertical): where it stands across, and from where to where.
    struct Piece
    {
        double across;
        double from;
        double to;
    };
    constexpr double Touching = 0.001; // points, the precision cairo writes
    std::vector<Piece> horizontal;
    std::vector<Piece> vertical;
    std::vector<QLineF> joined;
    for (const QLineF& line : lines) {
        if (line.y1() == line.y2())
            horizontal.push_back({line.y1(), std::min(line.x1(), line.x2()), std::max(line.x1(), line.x2())});
        else if (line.x1() == line.x2())
            vertical.push_back({line.x1(), std::min(line.y1(), line.y2()), std::max(line.y1(), line.y2())});
        else
            joined.push_back(line);
    }
    auto join = [&joined](std::vector<Piece>& pieces, bool isHorizontal) {
        std::sort(pieces.begin(), pieces.end(),
                  [](const Piece& a, const Piece& b) { return a.across < b.across; });
        for (auto line = pieces.begin(); line != pieces.end();) {
            // Pieces closer than the file's precision stand on one line.
            auto end = line;
            while (end != pieces.end() && end->across - line->across < Touching)
                ++end;
            std::sort(line, end, [](const Piece& a, const Piece& b) { return a.from < b.from; });
            for (auto piece = line; piece != end;) {
                Piece run = *piece;
                for (++piece; piece != end && piece->from <= run.to + Touching; ++piece)
                    run.to = std::max(run.to, piece->to);
                joined.push_back(isHorizontal ? QLineF(run.from, run.across, run.to, run.across)
                                              : QLineF(run.across, run.from, run.across, run.to));
            }
            line = end;
        }
    };
    join(horizontal, true);
    join(vertical, false);
    return joined;
}

PangoLayout* layoutFor(cairo_t* context, PangoDirection direction)
{
    PangoLayout* layout = pango_cairo_create_layout(context);
    PangoContext* pango = pango_layout_get_context(layout);
    // Sizes in points on a surface measured in points.
    pango_cairo_context_set_resolution(pango, PointsPerInch);
    // Positions rounded to whole points would open gaps inside words, which
    // a PDF reader takes for blanks.
    pango_context_set_round_glyph_positions(pango, false);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango, options);
    cairo_font_options_destroy(options);
    pango_context_set_base_dir(pango, direction);
    pango_layout_set_auto_dir(layout, false);
    pango_layout_context_changed(layout);
    return layout;
}

} // namespace

struct PdfCanvas::Cairo
{
    struct Font
    {
        PangoFontDescription* description;
        double ascent;
        double lineSpacing;
        int id;
    };

    // A line as shaped: its text in one font and reading direction.
    struct LineKey
    {
        QString text;
        int font;
        bool rightToLeft;

        bool operator==(const LineKey& other) const
        {
            return font == other.font && rightToLeft == other.rightToLeft && text == other.text;
        }
    };
    struct LineKeyHash
    {
        size_t operator()(const LineKey& key) const
        {
            return qHashMulti(0, key.text, key.font, key.rightToLeft);
        }
    };
    // Enough for the headings, groups, cities and names a page repeats;
    // emptied when full.
    static constexpr qsizetype ShapedLinesKept = 4096;

    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    PangoLayout* leftToRight = nullptr;
    PangoLayout* rightToLeft = nullptr;
    QHash<QFont, Font> fonts;
    std::unordered_map<LineKey, std::unique_ptr<ShapedLine>, LineKeyHash> shapedLines;
    std::vector<cairo_glyph_t> placedGlyphs;
    bool pageBlank = true;
    bool finished = false;

    const Font& fontOf(const QFont& font)
    {
        auto found = fonts.find(font);
        if (found == fonts.end()) {
            const QFontMetricsF metrics(font, const_cast<QPaintDevice*>(&metricsDevice()));
            const double toPoints = PointsPerInch / MetricsDpi;
            found = fonts.insert(font, {pangoFontOf(font), metrics.ascent() * toPoints,
                                        metrics.lineSpacing() * toPoints, int(fonts.size())});
        }
        return *found;
    }

    const ShapedLine& shaped(const QString& text, const Font& font, bool rightToLeft)
    {
        LineKey key{text, font.id, rightToLeft};
        auto found = shapedLines.find(key);
        if (found != shapedLines.end())
            return *found->second;
        if (qsizetype(shapedLines.size()) >= ShapedLinesKept)
            shapedLines.clear();
        PangoLayout* layout = rightToLeft ? this->rightToLeft : leftToRight;
        pango_layout_set_font_description(layout, font.description);
        const QByteArray utf8 = text.toUtf8();
        pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));
        return *shapedLines.emplace(std::move(key), shapeLine(layout)).first->second;
    }

    void finish()
    {
        if (finished)
            return;
        finished = true;
        cairo_show_page(context);
        shapedLines.clear();
        g_object_unref(leftToRight);
        g_object_unref(rightToLeft);
        cairo_destroy(context);
        cairo_surface_finish(surface);
        const cairo_status_t status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        for (const Font& font : std::as_const(fonts))
            pango_font_description_free(font.description);
        if (status != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(cairo_status_to_string(status));
    }
};

PdfCanvas::PdfCanvas(QByteArray& output, const QString& creator) : m_cairo(std::make_unique<Cairo>())
{
    m_cairo->surface = cairo_pdf_surface_create_for_stream(appendTo, &output, A4Width, A4Height);
    cairo_pdf_surface_set_metadata(m_cairo->surface, CAIRO_PDF_METADATA_CREATOR,
                                   creator.toUtf8().constData());
    m_cairo->context = cairo_create(m_cairo->surface);
    // One layout for each reading direction, so that the direction never
    // changes and Pango keeps what it has looked up.
    m_cairo->leftToRight = layoutFor(m_cairo->context, PANGO_DIRECTION_LTR);
    m_cairo->rightToLeft = layoutFor(m_cairo->context, PANGO_DIRECTION_RTL);
}

PdfCanvas::~PdfCanvas()
{
    try {
        m_cairo->finish();
    } catch (const std::runtime_error&) {
        // A file given up on is not read.
    }
}

void PdfCanvas::newPage()
{
    cairo_show_page(m_cairo->context);
    m_cairo->pageBlank = true;
}

void PdfCanvas::finish()
{
    m_cairo->finish();
}

void PdfCanvas::fillWhite(const QList<QRectF>& boxes)
{
    // White on a page where nothing is drawn yet changes nothing, and would
    // make a list's file a third larger and slower to write.
    if (m_cairo->pageBlank)
        return;
    cairo_t* context = m_cairo->context;
    for (const QRectF& box : boxes)
        cairo_rectangle(context, box.x(), box.y(), box.width(), box.height());
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_fill(context);
}

double PdfCanvas::lineSpacing(const QFont& font)
{
    return m_cairo->fontOf(font).lineSpacing;
}

void PdfCanvas::drawTextLine(const QString& line, const QRectF& rect, const QFont& font,
                             Qt::Alignment horizontal, bool rightToLeft)
{
    const Cairo::Font& metrics = m_cairo->fontOf(font);
    const ShapedLine& shaped = m_cairo->shaped(line, metrics, rightToLeft);
    double x = rect.left() - shaped.left;
    if (horizontal & Qt::AlignRight)
        x = rect.right() - shaped.width - shaped.left;
    else if (horizontal & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - shaped.width) / 2 - shaped.left;
    // The baseline where Qt puts it: one ascent below the top.
    const double baseline = rect.top() + metrics.ascent;
    m_cairo->pageBlank = false;
    cairo_set_source_rgb(m_cairo->context, 0, 0, 0);
    showLine(m_cairo->context, shaped, x + shaped.left, baseline, m_cairo->placedGlyphs);
}

void PdfCanvas::drawFrameLines(const QList<QLineF>& lines, double width)
{
    m_cairo->pageBlank = false;
    cairo_t* context = m_cairo->context;
    for (const QLineF& line : joinedFrameLines(lines)) {
        cairo_move_to(context, line.x1(), line.y1());
        cairo_line_to(context, line.x2(), line.y2());
    }
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_set_line_width(context, width);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(context);
}

void PdfCanvas::clipTo(const QRectF& rect)
{
    cairo_save(m_cairo->context);
    cairo_rectangle(m_cairo->context, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(m_cairo->context);
}

void PdfCanvas::unclip()
{
    cairo_restore(m_cairo->context);
}
