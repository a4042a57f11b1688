#pragma once

#include "reports/engine/PageCanvas.h"

#include <QByteArray>
#include <memory>

// A4 pages of a PDF file drawn with Pango and cairo, in points. Its text
// layer holds the characters as they are stored (letters in their plain
// forms, digits as typed, words whole), so a viewer finds what a user types.
// Positions and line spacing follow Qt's font metrics, as the screen and
// the printer do.
class PdfCanvas : public PageCanvas
{
public:
    static constexpr double UnitsPerMillimetre = 72 / 25.4;

    // The file is written into output, which holds it whole after finish().
    PdfCanvas(QByteArray& output, const QString& creator);
    ~PdfCanvas() override;
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    void newPage();
    // Ends the last page and the file; throws std::runtime_error when cairo failed.
    void finish();

    void fillWhite(const QList<QRectF>& boxes) override;
    double lineSpacing(const QFont& font) override;
    void drawTextLine(const QString& line, const QRectF& rect, const QFont& font, Qt::Alignment horizontal,
                      bool rightToLeft) override;
    void drawFrameLines(const QList<QLineF>& lines, double width) override;
    void clipTo(const QRectF& rect) override;
    void unclip() override;

private:
    struct Cairo;
    std::unique_ptr<Cairo> m_cairo;
};
