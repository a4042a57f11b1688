#include "reports/engine/PdfCanvas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <stdexcept>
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

// Draws the layout's first line glyph by glyph from left to right, from the
// pen's x on the baseline. Each cluster of glyphs carries the characters it
// stands for in the order they are stored, so the text layer holds words as
// stored while readers see the glyphs in the order they meet them on the page.
void showLineLeftToRight(cairo_t* context, PangoLayout* layout, double penX, double baseline)
{
    const char* text = pango_layout_get_text(layout);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    QByteArray clusterText;
    for (GSList* runs = line ? line->runs : nullptr; runs; runs = runs->next) {
        const auto* run = static_cast<PangoGlyphItem*>(runs->data);
        const PangoGlyphString* shaped = run->glyphs;
        const PangoItem* item = run->item;
        // Where each cluster's characters end: at the next cluster's start in stored order.
        std::vector<int> starts(shaped->log_clusters, shaped->log_clusters + shaped->num_glyphs);
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        glyphs.clear();
        clusters.clear();
        clusterText.clear();
        for (int i = 0; i < shaped->num_glyphs;) {
            const int start = shaped->log_clusters[i];
            const auto next = std::upper_bound(starts.begin(), starts.end(), start);
            const int end = next == starts.end() ? item->length : *next;
            int glyphCount = 0;
            for (; i < shaped->num_glyphs && shaped->log_clusters[i] == start; ++i) {
                const PangoGlyphInfo& glyph = shaped->glyphs[i];
                const bool drawn =
                    glyph.glyph != PANGO_GLYPH_EMPTY && !(glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG);
                if (drawn) {
                    glyphs.push_back({glyph.glyph, penX + double(glyph.geometry.x_offset) / PANGO_SCALE,
                                      baseline + double(glyph.geometry.y_offset) / PANGO_SCALE});
                    ++glyphCount;
                }
                penX += double(glyph.geometry.width) / PANGO_SCALE;
            }
            clusterText.append(text + item->offset + start, end - start);
            if (glyphCount > 0 || end > start)
                clusters.push_back({end - start, glyphCount});
        }
        cairo_set_scaled_font(context,
                              pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font)));
        cairo_show_text_glyphs(context, clusterText.constData(), int(clusterText.size()), glyphs.data(),
                               int(glyphs.size()), clusters.data(), int(clusters.size()),
                               cairo_text_cluster_flags_t(0));
    }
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
    };

    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    PangoLayout* leftToRight = nullptr;
    PangoLayout* rightToLeft = nullptr;
    QHash<QString, Font> fonts;
    bool finished = false;

    const Font& fontOf(const QFont& font)
    {
        const QString key = font.key();
        auto found = fonts.find(key);
        if (found == fonts.end()) {
            const QFontMetricsF metrics(font, const_cast<QPaintDevice*>(&metricsDevice()));
            const double toPoints = PointsPerInch / MetricsDpi;
            found = fonts.insert(
                key, {pangoFontOf(font), metrics.ascent() * toPoints, metrics.lineSpacing() * toPoints});
        }
        return *found;
    }

    void finish()
    {
        if (finished)
            return;
        finished = true;
        cairo_show_page(context);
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
}

void PdfCanvas::finish()
{
    m_cairo->finish();
}

void PdfCanvas::fillWhite(const QList<QRectF>& boxes)
{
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
    PangoLayout* layout = rightToLeft ? m_cairo->rightToLeft : m_cairo->leftToRight;
    pango_layout_set_font_description(layout, metrics.description);
    const QByteArray text = line.toUtf8();
    pango_layout_set_text(layout, text.constData(), int(text.size()));

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double left = double(logical.x) / PANGO_SCALE;
    const double width = double(logical.width) / PANGO_SCALE;
    double x = rect.left() - left;
    if (horizontal & Qt::AlignRight)
        x = rect.right() - width - left;
    else if (horizontal & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2 - left;
    // The baseline where Qt puts it: one ascent below the top.
    const double baseline = rect.top() + metrics.ascent;
    cairo_t* context = m_cairo->context;
    cairo_set_source_rgb(context, 0, 0, 0);
    showLineLeftToRight(context, layout, x + left, baseline);
}

void PdfCanvas::drawFrameLines(const QList<QLineF>& lines, double width)
{
    cairo_t* context = m_cairo->context;
    for (const QLineF& line : lines) {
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
