#pragma once

#include "widgets/Form.h"

#include <QBrush>
#include <QIcon>
#include <QPen>
#include <functional>

class BitBtn;
class Dataset;
class LabeledEdit;
class QFont;
class QKeyEvent;
class QPainterPath;

// The pieces every window builds its controls and reads its keys with.
namespace WindowKit {

// Return on the main keys or Enter on the keypad.
bool isEnterKey(const QKeyEvent* key);

// path filled with brush and outlined with pen, antialiased, on a transparent picture of size.
QPixmap pathPicture(const QPainterPath& path, const QSize& size, const QPen& pen, const QBrush& brush);
// A button picture drawn as pathPicture does, with the path's grey outline alone for a
// disabled button.
QIcon pathIcon(const QPainterPath& path, const QSize& size, const QPen& pen, const QBrush& brush);

// A button of window with its caption, name, font and place, giving modalResult to the window.
BitBtn* addBitBtn(QWidget* window, const QString& objectName, const QString& caption, const QFont& font,
                  const QRect& geometry, int modalResult = Form::mrNone);
// The same with a picture of pictureSize, which stands right of the caption in a right-to-left window.
BitBtn* addBitBtn(QWidget* window, const QString& objectName, const QString& caption, const QFont& font,
                  const QRect& geometry, const QIcon& picture, const QSize& pictureSize,
                  int modalResult = Form::mrNone);

// A right-to-left edit of window with its caption label, whose keys window sees first.
LabeledEdit* addLabeledEdit(QWidget* window, const QString& objectName, const QString& caption,
                            const QFont& font, const QFont& labelFont, const QRect& geometry);

// Fills the row pending in dataset (appended or being edited) with fill and posts it. When
// a step fails the row is given up before the error goes on: left pending, it would be
// posted half-filled by the next operation on the dataset.
void postPendingRow(Dataset& dataset, const std::function<void()>& fill);

} // namespace WindowKit
