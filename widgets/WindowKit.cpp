/*
 * Builds what the windows share: an Enter-key test, pictures and two-state icons drawn from a
 * painter path, named and placed buttons and labeled edits for a given window, and posting a
 * pending dataset row. Each added control gets its name, font and geometry before it is returned.
 * Labeled edits also get the window as event filter. postPendingRow expects a row already pending
 * in the dataset; it either posts that row or cancels it.
 */
#include "widgets/WindowKit.h"

#include "store/Dataset.h"
#include "widgets/BitBtn.h"
#include "widgets/LabeledEdit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace WindowKit {

bool isEnterKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

QPixmap pathPicture(const QPainterPath& path, const QSize& size, const QPen& pen, const QBrush& brush)
{
    QPixmap picture(size);
    // A new QPixmap's pixels are undefined, so it is cleared first; without this, the area outside
    // the path would show leftover pixels instead of staying see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawPath(path);
    return picture;
}

QIcon pathIcon(const QPainterPath& path, const QSize& size, const QPen& pen, const QBrush& brush)
{
    QIcon icon;
    icon.addPixmap(pathPicture(path, size, pen, brush), QIcon::Normal);
    // The disabled state gets the same path as a one-pixel grey outline with no fill, so a greyed
    // button never shows the normal colours.
    icon.addPixmap(pathPicture(path, size, QPen(Qt::gray, 1), Qt::NoBrush), QIcon::Disabled);
    return icon;
}

BitBtn* addBitBtn(QWidget* window, const QString& objectName, const QString& caption, const QFont& font,
                  const QRect& geometry, int modalResult)
{
    auto* button = new BitBtn(caption, window);
    button->setObjectName(objectName);
    button->setFont(font);
    button->setGeometry(geometry);
    button->setModalResult(modalResult);
    return button;
}

BitBtn* addBitBtn(QWidget* window, const QString& objectName, const QString& caption, const QFont& font,
                  const QRect& geometry, const QIcon& picture, const QSize& pictureSize, int modalResult)
{
    BitBtn* button = addBitBtn(window, objectName, caption, font, geometry, modalResult);
    button->setIcon(picture);
    button->setIconSize(pictureSize);
    return button;
}

LabeledEdit* addLabeledEdit(QWidget* window, const QString& objectName, const QString& caption,
                            const QFont& font, const QFont& labelFont, const QRect& geometry)
{
    auto* edit = new LabeledEdit(caption, window);
    edit->setObjectName(objectName);
    edit->setLayoutDirection(Qt::RightToLeft);
    edit->setFont(font);
    edit->EditLabel()->setLayoutDirection(Qt::RightToLeft);
    edit->EditLabel()->setFont(labelFont);
    edit->setGeometry(geometry);
    // With the window as event filter, its eventFilter receives the edit's events, keys included,
    // before the edit handles them.
    edit->installEventFilter(window);
    return edit;
}

void postPendingRow(Dataset& dataset, const std::function<void()>& fill)
{
    // Both a throw from fill and a failing Post land in the same handler, so the row is cancelled
    // in either case.
    try {
        fill();
        dataset.Post();
    } catch (...) {
        dataset.Cancel();
        // The bare rethrow passes the original exception on unchanged after the cancel.
        throw;
    }
}

} // namespace WindowKit
