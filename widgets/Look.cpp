#include "widgets/Look.h"

#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace Look {

namespace {

// The layouts' text faces (Nazanin, Mitra, Lotus) and interface faces (Tahoma,
// MS Sans Serif, Arial) show on screen in one face made for interfaces, so that a
// contact reads alike in the grids, the detail texts and the entry window. At the
// layouts' 11 to 16 px its letters are the largest of the Persian faces at hand (the
// body of a medial ص: 7 px at 11 px bold, Nazli's 4), its lines are narrower than
// Noto Sans Arabic UI's and DejaVu Sans's, so the captions fit their buttons, and its
// line height fits the rows. The display faces of headings and captions (Titr, Zar,
// Jadid, Traffic, Homa) keep their substitutes; the printed layouts keep theirs.
const QString InterfaceFace = QStringLiteral("Noto Naskh Arabic UI");

QString windowFamily(const QString& layoutFamily)
{
    static const QStringList shownInInterfaceFace{QStringLiteral("Nazanin"),       QStringLiteral("Mitra"),
                                                  QStringLiteral("Lotus"),         QStringLiteral("Tahoma"),
                                                  QStringLiteral("MS Sans Serif"), QStringLiteral("Arial")};
    return shownInInterfaceFace.contains(layoutFamily, Qt::CaseInsensitive) ? InterfaceFace : layoutFamily;
}

} // namespace

QFont pixelFont(const QString& family, int pixelSize, bool bold)
{
    QFont font(windowFamily(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont contactTextFont(int pixelSize, bool bold)
{
    return pixelFont(InterfaceFace, pixelSize, bold);
}

QFont pointFont(const QString& family, int pointSize, bool bold)
{
    QFont font(windowFamily(family));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

void setBackground(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace Look
