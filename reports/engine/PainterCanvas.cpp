/*
 * Carries out each canvas call with the QPainter it was given, in the units of that painter's
 * device. Line spacings are measured on the painter's device once per font key and kept for the
 * canvas's life, and clipping rides on the painter's save and restore stack.
 */
#include "reports/engine/PainterCanvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

void PainterCanvas::fillWhite(const QList<QRectF>& boxes)
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(Qt::white);
    m_painter.drawRects(boxes.constData(), int(boxes.size()));
}

double PainterCanvas::lineSpacing(const QFont& font)
{
    const QString key = font.key();
    auto spacing = m_lineSpacings.find(key);
    if (spacing == m_lineSpacings.end())
        spacing = m_lineSpacings.insert(key, QFontMetricsF(font, m_painter.device()).lineSpacing());
    return *spacing;
}

void PainterCanvas::drawTextLine(const QString& line, const QRectF& rect, const QFont& font,
                                 Qt::Alignment horizontal, bool rightToLeft)
{
    m_painter.setPen(Qt::black);
    m_painter.setFont(font);
    m_painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    m_painter.drawText(rect, horizontal | Qt::AlignAbsolute | Qt::AlignTop, line);
}

void PainterCanvas::drawFrameLines(const QList<QLineF>& lines, double width)
{
    QPen framePen(Qt::black, width);
    framePen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(framePen);
    m_painter.drawLines(lines.constData(), int(lines.size()));
}

void PainterCanvas::clipTo(const QRectF& rect)
{
    // The save lets unclip's restore bring back the earlier clip, pen and brush, so each clipTo
    // must be matched by one unclip.
    m_painter.save();
    m_painter.setClipRect(rect);
}

void PainterCanvas::unclip()
{
    m_painter.restore();
}
