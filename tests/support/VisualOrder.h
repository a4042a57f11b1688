#pragma once

#include "store/BidiText.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <QTextLine>

// Where the characters of a shown text stand on screen, to check the order a reader sees.
namespace VisualOrder {

// The left and right edge of one character as laid out; a character drawn as no glyph,
// such as a direction mark, has its left edge right of its right edge.
struct Span
{
    qreal left = 0;
    qreal right = 0;
};

// Each character's span when text is laid out on one line in direction, as a label or
// a grid cell with that direction lays it out.
inline QList<Span> characterSpans(const QString& text, const QFont& font, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine().setLineWidth(100000);
    layout.endLayout();

    // The advance boxes of the glyphs drawn for each character: cursor positions are
    // ambiguous where a left-to-right and a right-to-left run meet.
    QList<Span> spans;
    for (int i = 0; i < text.size(); ++i) {
        Span span{1e9, -1e9};
        for (const QGlyphRun& run : layout.glyphRuns(i, 1)) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
            for (qsizetype g = 0; g < glyphs.size(); ++g) {
                span.left = qMin(span.left, positions[g].x());
                span.right = qMax(span.right, positions[g].x() + advances[g].x());
            }
        }
        spans << span;
    }
    return spans;
}

// The centres of the shown text's visible characters, in the order they were typed;
// the invisible direction marks are left out.
inline QList<qreal> typedCharacterCentres(const QString& shown, const QFont& font,
                                          Qt::LayoutDirection direction)
{
    const QList<Span> spans = characterSpans(shown, font, direction);
    QList<qreal> centres;
    for (int i = 0; i < shown.size(); ++i) {
        if (!BidiText::isDirectionMark(shown[i]))
            centres << (spans[i].left + spans[i].right) / 2;
    }
    return centres;
}

inline bool risesStrictly(const QList<qreal>& positions)
{
    for (qsizetype i = 1; i < positions.size(); ++i) {
        if (positions[i] <= positions[i - 1])
            return false;
    }
    return true;
}

inline QString describe(const QList<qreal>& positions)
{
    QStringList texts;
    for (const qreal x : positions)
        texts << QString::number(x, 'f', 1);
    return texts.join(QLatin1Char(' '));
}

} // namespace VisualOrder
