#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

// Every message box that really comes up, not answered in advance: notes what it
// said and answers it with the Escape key. Then, as a window manager would, it gives
// the activation back to the window the box stood over; the offscreen platform has
// no window manager to do that.
class BoxWatcher : public QObject
{
public:
    BoxWatcher() { qApp->installEventFilter(this); }

    QStringList texts;
    QList<QMessageBox::Icon> icons;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            texts << box->text();
            icons << box->icon();
            QPointer<QWidget> owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            QTimer::singleShot(0, box, [box, owner] {
                QTest::keyClick(box, Qt::Key_Escape);
                if (owner && owner->isVisible())
                    owner->activateWindow();
            });
        }
        return false;
    }
};
