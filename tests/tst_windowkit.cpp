#include "widgets/WindowKit.h"

#include <QPainterPath>
#include <QTest>

// A button picture drawn from a path: in colour while the button can be pressed, and
// only its grey outline while it cannot.
class WindowKitTest : public QObject
{
    Q_OBJECT

private slots:
    void disabledPictureIsTheGreyOutline()
    {
        const QSize size(18, 18);
        QPainterPath square;
        square.addRect(QRectF(4, 4, 10, 10));
        const QIcon icon = WindowKit::pathIcon(square, size, Qt::NoPen, QColor(Qt::red));

        const QImage normal = icon.pixmap(size, 1.0, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(size, 1.0, QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), size);
        QCOMPARE(disabled.size(), size);
        QCOMPARE(normal.pixelColor(9, 9), QColor(Qt::red));
        QCOMPARE(normal.pixelColor(1, 1).alpha(), 0);
        // Inside, the disabled picture is empty; its edge is grey.
        QCOMPARE(disabled.pixelColor(9, 9).alpha(), 0);
        const QColor edge = disabled.pixelColor(4, 9);
        QVERIFY(edge.alpha() > 0);
        const QColor grey(Qt::gray);
        QVERIFY2(qAbs(edge.red() - grey.red()) <= 2 && qAbs(edge.green() - grey.green()) <= 2 &&
                     qAbs(edge.blue() - grey.blue()) <= 2,
                 qPrintable(edge.name()));
        QCOMPARE(disabled.pixelColor(1, 1).alpha(), 0);
    }
};

QTEST_MAIN(WindowKitTest)
#include "tst_windowkit.moc"
