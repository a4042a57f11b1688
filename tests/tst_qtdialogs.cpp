#include "tests/support/ProgramTestMain.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgramStyle.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QTabWidget>
#include <QtTest>

// Qt's standard dialogs as the program shows them: in Persian, without the mnemonic
// underline that splits a Persian word's joined letters, and buttons whose captions
// Qt lays out right.
class QtDialogsTest : public QObject
{
    Q_OBJECT

    // A desktop's style whose dialog buttons carry pictures, as Qt's own on X11.
    class PicturesOnButtons : public QProxyStyle
    {
    public:
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* returnData) const override
        {
            if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
                return 1;
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    };

    // Every caption a dialog shows: labels, buttons, group boxes, tabs and the items
    // of its lists, except the list of folders, which shows a path.
    static QStringList captionsOf(const QWidget& dialog)
    {
        QStringList captions;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            captions << label->text();
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            captions << button->text();
        for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
            captions << group->title();
        for (const QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                captions << tabs->tabText(i);
        for (const QComboBox* list : dialog.findChildren<QComboBox*>())
            if (list->objectName() != u"lookInCombo")
                for (int i = 0; i < list->count(); ++i)
                    captions << list->itemText(i);
        captions.removeAll(QString());
        return captions;
    }

    // Captions with a mnemonic marker or with Latin letters; "PDF", a format's name,
    // is Latin in Persian too.
    static QStringList notPersian(const QStringList& captions)
    {
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QStringList found;
        for (const QString& caption : captions) {
            QString letters = caption;
            letters.remove(QStringLiteral("PDF"));
            if (caption.contains(u'&') || letters.contains(latin))
                found << caption;
        }
        return found;
    }

private slots:
    void qtTextsReadInPersian_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("file name") << QByteArray("QFileDialog") << QByteArray("File &name:")
                                   << QStringLiteral("نام پرونده:");
        QTest::newRow("open") << QByteArray("QFileDialog") << QByteArray("&Open")
                              << QStringLiteral("بازکردن");
        QTest::newRow("print") << QByteArray("QPrintDialog") << QByteArray("&Print") << QStringLiteral("چاپ");
        QTest::newRow("double sided") << QByteArray("QPrintSettingsOutput")
                                      << QByteArray("Double Sided Printing") << QStringLiteral("چاپ دورو");
        QTest::newRow("one sided") << QByteArray("QPrintSettingsOutput") << QByteArray("Off")
                                   << QStringLiteral("یک‌رو");
        QTest::newRow("pages") << QByteArray("QPrintSettingsOutput") << QByteArray("Pages")
                               << QStringLiteral("صفحه‌ها");
        QTest::newRow("folder") << QByteArray("QAbstractFileIconProvider") << QByteArray("Folder")
                                << QStringLiteral("پوشه");
        // The message boxes take the marker away themselves and keep its letter as the
        // button's shortcut.
        QTest::newRow("standard button")
            << QByteArray("QPlatformTheme") << QByteArray("&Yes") << QStringLiteral("&بله");
        QTest::newRow("no, as Persian desktops name it")
            << QByteArray("QPlatformTheme") << QByteArray("&No") << QStringLiteral("&خير");
        QTest::newRow("a text Qt does not translate")
            << QByteArray("QFileDialog") << QByteArray("&Nothing like it") << QString();
    }

    void qtTextsReadInPersian()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QString, shown);
        const QString translated = QCoreApplication::translate(context.constData(), source.constData());
        QCOMPARE(translated, shown.isEmpty() ? QString::fromLatin1(source) : shown);
    }

    void fileDialogIsPersian_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }

    void fileDialogIsPersian()
    {
        QFETCH(bool, saving);
        QFileDialog dialog(nullptr, QStringLiteral("دفتر تلفن"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.show();
        const QStringList captions = captionsOf(dialog);
        QVERIFY(captions.contains(saving ? QStringLiteral("ذخیره") : QStringLiteral("بازکردن")));
        QVERIFY(captions.contains(QStringLiteral("نام پرونده:")));
        QVERIFY2(notPersian(captions).isEmpty(), qPrintable(notPersian(captions).join(u'|')));
    }

    void printDialogIsPersian()
    {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
        dialog.show();
        const QStringList captions = captionsOf(dialog);
        for (const QString& expected : {QStringLiteral("چاپ"), QStringLiteral("چاپ دورو"),
                                        QStringLiteral("یک‌رو"), QStringLiteral("صفحه‌ها")})
            QVERIFY2(captions.contains(expected), qPrintable(expected));
        QVERIFY2(notPersian(captions).isEmpty(), qPrintable(notPersian(captions).join(u'|')));
    }

    // A box Qt's own dialogs show, such as the file dialog's question whether to replace
    // a file, shows its captions whole as the program's boxes do, and Alt with the
    // caption's letter is still its shortcut.
    void qtsOwnBoxesShowCaptionsJoined()
    {
        QStringList captions;
        QList<QKeySequence> shortcuts;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QMessageBox::StandardButton kind : {QMessageBox::Yes, QMessageBox::No}) {
                captions << box->button(kind)->text();
                shortcuts << box->button(kind)->shortcut();
            }
            box->button(QMessageBox::No)->click();
        });
        QMessageBox::question(nullptr, QStringLiteral("دفتر تلفن"), QStringLiteral("جایگزین شود؟"));
        QCOMPARE(captions, (QStringList{QStringLiteral("بله"), QStringLiteral("خير")}));
        QCOMPARE(shortcuts, (QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key(0x0628)),
                                                 QKeySequence(Qt::ALT | Qt::Key(0x062E))}));
    }

    // With a picture, Qt draws a right-to-left caption against the button's left edge:
    // the program's style leaves the pictures out whatever the desktop's style does.
    void messageBoxButtonsGoWithoutPictures_data()
    {
        QTest::addColumn<bool>("programStyle");
        QTest::newRow("a desktop style with pictures on its buttons") << false;
        QTest::newRow("the program's style over it") << true;
    }

    void messageBoxButtonsGoWithoutPictures()
    {
        QFETCH(bool, programStyle);
        auto* desktopStyle = new PicturesOnButtons;
        QApplication::setStyle(programStyle ? new ProgramStyle(desktopStyle)
                                            : static_cast<QStyle*>(desktopStyle));
        const auto restore = qScopeGuard([] { QApplication::setStyle(new ProgramStyle); });
        QList<bool> pictures;
        QTimer::singleShot(0, this, [&pictures] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QAbstractButton* button : box->buttons())
                pictures << !button->icon().isNull();
            box->reject();
        });
        MessageBox::confirmOkCancel(QStringLiteral("این نشانی پاک شود؟"));
        QCOMPARE(pictures, QList<bool>(2, !programStyle));
    }
};

PROGRAM_TEST_MAIN(QtDialogsTest)
#include "tst_qtdialogs.moc"
