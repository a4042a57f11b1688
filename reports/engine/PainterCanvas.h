#pragma once

#include "reports/engine/PageCanvas.h"

#include <QHash>

class QPainter;

// A page drawn with QPainter: the preview on screen and the printer.
class PainterCanvas : public PageCanvas
{
public:
    explicit PainterCanvas(QPainter& painter) : m_painter(painter) {}

    void fillWhite(const QList<QRectF>& boxes) override;
    double lineSpacing(const QFont& font) override;
    void drawTextLine(const QString& line, const QRectF& rect, const QFont& font, Qt::Alignment horizontal,
                      bool rightToLeft) override;
    void drawFrameLines(const QList<QLineF>& lines, double width) override;
    void clipTo(const QRectF& rect) override;
    void unclip() override;

private:
    QPainter& m_painter;
    // A page repeats a few fonts many times over.
    QHash<QString, double> m_lineSpacings;
};
