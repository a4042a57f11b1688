#pragma once

#include "browse/UnitSearch.h"
#include "browse/Unitnama.h"
#include "data/UnitDM.h"
#include "mainwindow/UnitMain.h"
#include "reports/UnitReport.h"
#include "search/ContactIndex.h"
#include "store/BidiText.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "tests/support/EntryWindowDriver.h"
#include "widgets/DBGrid.h"

#include "reports/engine/ReportPreview.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

// Drives the search window and the display by group as a user does, and reads what
// their grids and the envelope show.
namespace BrowseDriver {

// Some list is being brought up to date: the contacts in memory are being read again,
// or a dataset waits for its rows.
inline bool listsBeingBroughtUpToDate()
{
    const auto* contacts = DM->findChild<ContactIndex*>();
    bool waiting = (contacts && contacts->isReading()) || DM->TableSabt->isRefreshing();
    for (const QueryDataset* rows : DM->findChildren<QueryDataset*>())
        waiting = waiting || rows->isRefreshing();
    return waiting;
}

// Right after a change to the store, the lists show their new rows once the contacts
// are read again, or their statement was read on a thread of its own, in the
// background: waits until they show them.
inline void waitForSearchResult()
{
    const QDeadlineTimer deadline(60000);
    do {
        if (auto* contacts = DM->findChild<ContactIndex*>())
            contacts->waitForReading();
        QCoreApplication::processEvents();
        if (listsBeingBroughtUpToDate())
            QTest::qWait(1);
    } while (listsBeingBroughtUpToDate() && !deadline.hasExpired());
}

// The main window's search command, the search window then active.
inline void openSearchWindow()
{
    FormMain->Show();
    FormMain->Label5Click();
    QApplication::setActiveWindow(FormSearch);
    QVERIFY(QTest::qWaitForWindowActive(FormSearch));
    waitForSearchResult();
}

// Runs interaction inside the display by group, opened by the main window's command;
// the window is closed afterwards unless the interaction closed it.
inline void inDisplayByGroup(const std::function<void()>& interaction)
{
    bool ran = false;
    duringModalRun(Form1, [&] {
        ran = true;
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        interaction();
    });
    FormMain->Show();
    FormMain->Label6Click();
    QVERIFY(ran);
    QVERIFY(!Form1->isVisible());
}

// Types text into edit one key at a time, each key pressed and released, as a user types.
inline void typeKeyByKey(QWidget* edit, const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() < 0x80) {
            QTest::keyClick(edit, character.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }
    waitForSearchResult();
}

// The texts of one column of a grid as shown, top row first, without the invisible marks
// that keep numbers in their typed order (tst_numberorder checks that order).
inline QStringList columnTexts(const DBGrid* grid, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << BidiText::withoutDirectionMarks(model->index(row, column).data().toString());
    return texts;
}

// A detail text as a reader sees its characters, without the invisible marks that keep
// numbers in their typed order.
inline QString shownText(const QLabel* text)
{
    return BidiText::withoutDirectionMarks(text->text());
}

inline int currentRow(const DBGrid* grid)
{
    return grid->currentIndex().row();
}

// Closes the next print preview once it is up, after running whileShown; *shown tells
// whether one came up.
inline void closeNextPreview(bool* shown, const std::function<void()>& whileShown = {})
{
    *shown = false;
    auto* poll = new QTimer;
    const QDeadlineTimer deadline(10000);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shown, whileShown, deadline] {
        auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
        if (preview) {
            *shown = true;
            if (whileShown)
                whileShown();
            preview->close();
        }
        if (preview || deadline.hasExpired())
            poll->deleteLater();
    });
    poll->start(5);
}

// The five texts of the envelope, in the order QR1, QR3, QRLabel4, QR4, QR5.
// The slot texts as a reader sees their characters, without the invisible marks
// that keep numbers in their typed order (the report tests check that order).
inline QStringList envelopeSlots()
{
    QStringList texts{Report->QR1->Caption(), Report->QR3->Caption(), Report->QRLabel4->Caption(),
                      Report->QR4->Caption(), Report->QR5->Caption()};
    for (QString& text : texts)
        text = BidiText::withoutDirectionMarks(text);
    return texts;
}

} // namespace BrowseDriver
