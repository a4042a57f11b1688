#pragma once

#include <QFont>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

// What a built page is drawn on, in the units of its device: the screen or a
// printer through QPainter, or a PDF file through Pango and cairo. Every
// canvas gets the same boxes, lines and positions.
class PageCanvas
{
public:
    virtual ~PageCanvas() = default;

    virtual void fillWhite(const QList<QRectF>& boxes) = 0;
    // The distance from one line of a text to the next.
    virtual double lineSpacing(const QFont& font) = 0;
    // One line of a text at the top of its rectangle, aligned left, right or
    // centred, laid out in the given reading direction.
    virtual void drawTextLine(const QString& line, const QRectF& rect, const QFont& font,
                              Qt::Alignment horizontal, bool rightToLeft) = 0;
    virtual void drawFrameLines(const QList<QLineF>& lines, double width) = 0;
    // Draws only inside the rectangle until unclip().
    virtual void clipTo(const QRectF& rect) = 0;
    virtual void unclip() = 0;
};
