/*
 * Starts the program on a demo directory plus one contact whose address is too long for its detail
 * text, opens the search list, then shows the entry, group and display-by-group windows once. Each
 * test then measures those live windows through the shared global forms and data module, so every
 * test relies on the state that initTestCase leaves. The tests check that one resolved font face
 * is used for a contact everywhere. They check that grid columns, button captions and labels hold
 * their longest text in the layout's widths, and that the long address is cut with an ellipsis and
 * a tooltip.
 */
#include "browse/UnitSearch.h"
#include "browse/Unitnama.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "groups/UnitGroup.h"
#include "store/BidiText.h"
#include "store/Connection.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "tools/CreateDatabase.h"
#include "tools/DemoData.h"
#include "widgets/BitBtn.h"
#include "widgets/DBGrid.h"
#include "widgets/DBText.h"
#include "widgets/LabeledEdit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <memory>

namespace {

// An address line longer than its detail text holds.
const QString LongAddress = QStringLiteral(
    "کوچهٔ شهید احمدی، پلاک ۱۲، طبقهٔ دوم، واحد ۵، روبه‌روی "
    "پارک "
    "لاله، "
    "جنب مسجد جامع، نرسیده به چهارراه کوچک، ساختمان پزشکان");
const QString LongAddressName = QStringLiteral("نشانی بلند");

// The room a grid cell's text has: the layout's column width less the item's margins.
int cellRoom(DBGrid* grid, int column)
{
    // The style's focus-frame margin plus one pixel, taken off both sides: with a metric of 2 and
    // a 100 px column, the text gets 100 − 2·3 = 94 px.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->column(column).width - 2 * margin;
}

QFont cellFont(DBGrid* grid, int column)
{
    // A column's own font, when the layout sets one, overrides the grid's font.
    const std::optional<QFont>& own = grid->column(column).font;
    return own ? *own : grid->font();
}

} // namespace

// The windows' faces on the demo directory: one face for a contact wherever it is
// shown, and every caption, button and cell holding its longest demo text in the
// layout's fixed widths; a detail text too long for its place ends with "…".
class WindowFacesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_program;

private slots:
    void initTestCase()
    {
        // Fills the store with the default demo directory in one transaction, then adds the
        // long-address contact to group 1, with the address as the tenth of its listed values.
        m_program = std::make_unique<TestProgram>([](TestDatabase& store) {
            Connection connection;
            connection.open(store.folder() + QStringLiteral("/dbphone.mdb"));
            connection.execute(QStringLiteral("BEGIN"));
            // Default options give 12 groups, 300 contacts and seed 1, so the later row count of
            // more than 300 is reached only when the added contact is read in too (301 rows).
            const CreateDatabase::Options demo;
            DemoData::fill(connection, demo.groupCount, demo.contactCount, demo.seed);
            connection.execute(QStringLiteral("COMMIT"));
            store.addContact(1, LongAddressName, {"", "", "", "", "", "", "", "", "", LongAddress, ""});
        });
        FormSearch->Show();
        FormSearch->BitBtn4->click();
        // The list opens once the contacts are read in the background.
        QTRY_VERIFY(FormSearch->DBGrid1->model()->rowCount() > 300);
        // The other windows' grids read these datasets, and gridCellsHoldTheLongestDemoValues
        // needs more than ten rows in each grid.
        DM->QueryMaster->setActive(true);
        DM->QueryDetail->setActive(true);
        DM->TableGroup->Open();
        // Shown once, as the program shows them: edits place their captions then.
        for (QWidget* window :
             {static_cast<QWidget*>(FSabt), static_cast<QWidget*>(FormGroup), static_cast<QWidget*>(Form1)}) {
            // Waiting for each window to be exposed makes the sizes and label geometry that later
            // tests read those of a window on screen.
            window->QWidget::show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
    }

    void cleanupTestCase() { m_program.reset(); }

    void aContactShowsInOneFaceInEveryWindow()
    {
        const QList<std::pair<const char*, QFont>> places{
            {"search grid", cellFont(FormSearch->DBGrid1, 2)},
            {"search detail text", FormSearch->DBText6->font()},
            {"entry window", FSabt->name->font()},
            {"display by group grid", cellFont(Form1->DBGrid1, 0)},
            {"display by group detail text", Form1->DBText6->font()},
            {"group window grid", cellFont(FormGroup->DBGrid1, 1)},
        };
        // QFontInfo reports the family actually matched, not the one asked for, so a window that
        // falls back to another face fails here even if it requested the same name.
        const QString face = QFontInfo(places.first().second).family();
        for (const auto& [place, font] : places)
            QVERIFY2(QFontInfo(font).family() == face,
                     qPrintable(QStringLiteral("%1: %2, not %3")
                                    .arg(QLatin1String(place), QFontInfo(font).family(), face)));
        // Larger letters than Nazli's at the same size: the body of a medial ص.
        QFont nazli(QStringLiteral("Nazli"));
        // Same pixel size as the entry field, so only the face decides the height of the ink.
        nazli.setPixelSize(FSabt->name->font().pixelSize());
        const QString body = QStringLiteral("ـصـ");
        QVERIFY(QFontMetrics(FSabt->name->font()).tightBoundingRect(body).height() >
                QFontMetrics(nazli).tightBoundingRect(body).height());
    }

    void gridCellsHoldTheLongestDemoValues()
    {
        // Every column of these three grids is checked, including columns the demo data leaves
        // short.
        for (DBGrid* grid : {FormSearch->DBGrid1, Form1->DBGrid2, FormGroup->DBGrid1}) {
            const QAbstractItemModel* model = grid->model();
            QVERIFY2(model->rowCount() > 10, qPrintable(grid->objectName()));
            for (int column = 0; column < model->columnCount(); ++column) {
                // The column is as wide as the layout says, whatever its face.
                QCOMPARE(grid->columnWidth(column), grid->column(column).width);
                // The longest value is chosen by pixel advance in the cell's own font, not by
                // character count: a string with more but narrower letters can be shorter on
                // screen.
                const QFontMetrics metrics(cellFont(grid, column));
                QString longest;
                for (int row = 0; row < model->rowCount(); ++row) {
                    const QString text = model->index(row, column).data().toString();
                    // Only a strictly wider text replaces the current one; the empty starting text
                    // measures 0, so any text with width takes its place.
                    if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(longest))
                        longest = text;
                }
                // The failure message strips direction marks, so the offending text reads plainly
                // in the log.
                QVERIFY2(metrics.horizontalAdvance(longest) <= cellRoom(grid, column),
                         qPrintable(QStringLiteral("%1 column %2: %3 (%4 px in %5)")
                                        .arg(grid->window()->objectName())
                                        .arg(column)
                                        .arg(BidiText::withoutDirectionMarks(longest))
                                        .arg(metrics.horizontalAdvance(longest))
                                        .arg(cellRoom(grid, column))));
            }
        }
    }

    void buttonCaptionsFitBesideTheirPictures()
    {
        for (QWidget* window : {static_cast<QWidget*>(FormSearch), static_cast<QWidget*>(FSabt),
                                static_cast<QWidget*>(FormGroup), static_cast<QWidget*>(Form1)}) {
            // findChildren searches recursively, so buttons inside panels and group boxes are
            // measured too.
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                QStyleOptionButton option;
                option.initFrom(button);
                // The style's contents rectangle for the button's own geometry is the width left
                // once the frame and padding are taken off.
                const int room =
                    button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
                // An icon costs its width plus a 4 px gap: a 16 px icon adds 20 px to the
                // caption's advance.
                const int picture = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
                const int needed = button->fontMetrics().horizontalAdvance(button->text()) + picture;
                QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 %2: %3 px in %4")
                                                        .arg(window->objectName(), button->objectName())
                                                        .arg(needed)
                                                        .arg(room)));
            }
        }
    }

    void captionsAreWholeInsideTheirWindows()
    {
        for (QWidget* window : {static_cast<QWidget*>(FormSearch), static_cast<QWidget*>(FSabt),
                                static_cast<QWidget*>(FormGroup), static_cast<QWidget*>(Form1)}) {
            for (QLabel* label : window->findChildren<QLabel*>()) {
                // Data-bound texts, empty labels and labels whose parent is not the window itself
                // are skipped, so only captions placed directly on the window are measured.
                if (qobject_cast<DBText*>(label) || label->text().isEmpty() || label->parent() != window)
                    continue;
                const int needed = label->sizeHint().width();
                QVERIFY2(needed <= label->width(),
                         qPrintable(QStringLiteral("%1 %2 «%3»: %4 px in %5")
                                        .arg(window->objectName(), label->objectName(), label->text())
                                        .arg(needed)
                                        .arg(label->width())));
                // The label's geometry is in its parent's coordinates, which are the window's
                // because of the parent check above.
                QVERIFY2(window->rect().contains(label->geometry()),
                         qPrintable(window->objectName() + QLatin1Char(' ') + label->objectName()));
            }
        }
    }

    void detailTextsCutMidWordEndWithAnEllipsis()
    {
        DBText* const address = FormSearch->DBText7;
        // Moving the search query onto the long-address contact makes DBText7 show that contact's
        // address.
        QVERIFY(DM->QuerySearch->Locate(QStringLiteral("Name"), {LongAddressName}, 0));
        const QString shown = address->text();
        QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
        // With the final ellipsis chopped off, what is shown must be the start of the full
        // address, so the cut keeps the text's beginning.
        QVERIFY(LongAddress.startsWith(shown.chopped(1)));
        QVERIFY(address->fontMetrics().horizontalAdvance(shown) <= address->contentsRect().width());
        QCOMPARE(address->toolTip(), LongAddress);

        // A text that fits is shown whole, with no tooltip.
        DM->QuerySearch->First();
        const QString whole = DM->QuerySearch->FieldByName(QStringLiteral("Ad1")).AsString();
        QVERIFY(!whole.isEmpty());
        QCOMPARE(FormSearch->DBText6->text(), whole);
        QCOMPARE(FormSearch->DBText6->toolTip(), QString());
    }
};

PROGRAM_TEST_MAIN(WindowFacesTest)
#include "tst_windowfaces.moc"
