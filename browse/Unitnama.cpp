/*
 * Builds a fixed-size right-to-left window. The groups' grid on the right is bound to
 * DataSourceMaster. The contacts' grid and the detail texts below it share DataSourceDetail. Enter
 * on a contact hands DM->QueryDetail to the entry window for editing and then refreshes it, and a
 * note covers the foot of the contacts' grid while that refresh runs. Rows deleted from either
 * grid go through DeletedRows under their own kind. Each button either fills Report from the
 * current contact or uses RepGroup, then previews it.
 */
#include "browse/Unitnama.h"
#include "widgets/Look.h"

#include "browse/ContactDetailArea.h"
#include "browse/NumberMenu.h"
#include "data/DeletedRows.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "mainwindow/DeletionUndo.h"
#include "reports/UnitReport.h"
#include "reports/UnitrepGroup.h"
#include "store/DataSource.h"
#include "store/QueryDataset.h"
#include "widgets/DBGrid.h"
#include "widgets/DBText.h"
#include "widgets/ErrorBox.h"
#include "widgets/WindowKit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

const QString Caption = QStringLiteral(
    "                                                               نمايش اطلاعات به صورت تفکيک");
const QString CodeTitle = QStringLiteral("كد");
const QString GroupNameTitle = QStringLiteral("نام گروه");
const QString NameTitle = QStringLiteral("نام");
const QString HomeTitle = QStringLiteral("منزل");
const QString CompanyTitle = QStringLiteral("اداره");
const QString FaxTitle = QStringLiteral("فاكس");
const QString PrintCaption = QStringLiteral("پرينت");
const QString PrintGroupCaption = QStringLiteral("پرينت گروه");
const QString BringingUpToDate = QStringLiteral("در حال به‌روز کردن فهرست…");
const int UpdatingNoteHeight = 24;

} // namespace

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Caption);
    setLayoutDirection(Qt::RightToLeft);
    // 801 is both grids side by side: 593 for the contacts at x 0 and 209 for the groups at x 592,
    // overlapping by one pixel. 525 leaves room under the 369-high grids for the detail area at
    // 376 and the buttons at 432 and 464.
    setFixedSize(801, 525);
    setFont(Look::pointFont(QStringLiteral("MS Sans Serif"), 8, false));
    Look::setBackground(this, Look::MoneyGreen);

    const QFont gridTitleFont = Look::pointFont(QStringLiteral("Tahoma"), 8, false);
    // Each grid takes its own palette's tooltip base colour as its cell background. Its geometry
    // is set here, so later code can read its real size.
    auto addGrid = [&](const QString& objectName, const QRect& geometry, const QFont& font) {
        auto* grid = new DBGrid(this);
        grid->setObjectName(objectName);
        grid->setLayoutDirection(Qt::RightToLeft);
        grid->setFont(font);
        grid->horizontalHeader()->setFont(gridTitleFont);
        QPalette gridPalette = grid->palette();
        gridPalette.setColor(QPalette::Base, gridPalette.color(QPalette::ToolTipBase));
        grid->setPalette(gridPalette);
        grid->setGeometry(geometry);
        return grid;
    };

    // Made in tab order: the contacts first, so they have the focus when the window opens.
    DBGrid1 = addGrid(QStringLiteral("DBGrid1"), {0, 0, 593, 369},
                      Look::pointFont(QStringLiteral("Lotus"), 11, true));
    // Every contact column is read-only with one font and colour scheme, and the given horizontal
    // alignment is combined with vertical centring.
    auto contactColumn = [](const QString& field, const QString& title, int width, Qt::Alignment alignment) {
        DBGridColumn column(field, title, width);
        column.alignment = alignment | Qt::AlignVCenter;
        column.titleAlignment = Qt::AlignCenter;
        column.font = Look::pointFont(QStringLiteral("Nazanin"), 12, false);
        column.color = Look::MoneyGreen;
        column.textColor = QColor(Qt::black);
        column.readOnly = true;
        return column;
    };
    // By Qt's rule, Name's AlignAbsolute keeps AlignRight at the right edge in this right-to-left
    // grid, where plain AlignRight would be mirrored to the left.
    DBGrid1->setColumns(
        {contactColumn(QStringLiteral("Name"), NameTitle, 188, Qt::AlignAbsolute | Qt::AlignRight),
         contactColumn(QStringLiteral("Home"), HomeTitle, 106, Qt::AlignHCenter),
         contactColumn(QStringLiteral("Company"), CompanyTitle, 130, Qt::AlignHCenter),
         contactColumn(QStringLiteral("Fax"), FaxTitle, 123, Qt::AlignHCenter)});
    // The detail texts are bound to the same source below, so they follow this grid's current row.
    DBGrid1->setDataSourceName(QStringLiteral("DataSourceDetail"));
    NumberMenu::attach(DBGrid1);
    DBGrid1->installEventFilter(this);

    DBGrid2 = addGrid(QStringLiteral("DBGrid2"), {592, 0, 209, 369},
                      Look::pointFont(QStringLiteral("Tahoma"), 8, true));
    auto groupColumn = [](const QString& field, const QString& title, int width) {
        DBGridColumn column(field, title, width);
        column.titleAlignment = Qt::AlignCenter;
        return column;
    };
    DBGrid2->setColumns({groupColumn(QStringLiteral("Code"), CodeTitle, 22),
                         groupColumn(QStringLiteral("Name"), GroupNameTitle, 148)});
    DBGrid2->setDataSourceName(QStringLiteral("DataSourceMaster"));
    // Rows deleted here can be brought back.
    DBGrid1->setRowDeleter([](Dataset& contacts) {
        // Each deleter builds a DeletedRows on DM's connection and removes its grid's current row,
        // tagged Contact or Group.
        DeletedRows(DM->ADOConnection).deleteCurrent(contacts, DeletedRows::Kind::Contact);
    });
    DBGrid2->setRowDeleter([](Dataset& groups) {
        DeletedRows(DM->ADOConnection).deleteCurrent(groups, DeletedRows::Kind::Group);
    });

    auto addButton = [&](const QString& objectName, const QString& caption, int top) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(objectName);
        button->setAutoDefault(false);
        button->setFont(Look::pointFont(QStringLiteral("Nazanin"), 12, false));
        button->setGeometry(8, top, 75, 25);
        return button;
    };
    Button1 = addButton(QStringLiteral("Button1"), PrintGroupCaption, 464);
    Button2 = addButton(QStringLiteral("Button2"), PrintCaption, 432);
    connect(Button1, &QPushButton::clicked, this, ErrorBox::slot(this, &TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, ErrorBox::slot(this, &TForm1::Button2Click));
    setTabOrder(DBGrid1, DBGrid2);
    setTabOrder(DBGrid2, Button1);
    setTabOrder(Button1, Button2);

    // Creates the eight labels and eight texts from y 376 and writes them into the members passed
    // by address, so the binding loop below must come after this call.
    ContactDetailArea::build(
        this, 376, Look::pointFont(QStringLiteral("Traffic"), 10, true),
        Look::pointFont(QStringLiteral("Tahoma"), 12, false),
        {&Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9},
        {&DBText1, &DBText2, &DBText3, &DBText4, &DBText5, &DBText6, &DBText7, &DBText8});
    for (DBText* text : {DBText1, DBText2, DBText3, DBText4, DBText5, DBText6, DBText7, DBText8})
        text->setDataSourceName(QStringLiteral("DataSourceDetail"));
    // Over the foot of the contacts' grid, while they are read again after an edit.
    m_updatingNote = new QLabel(BringingUpToDate, DBGrid1);
    m_updatingNote->setObjectName(QStringLiteral("UpdatingNote"));
    m_updatingNote->setAlignment(Qt::AlignCenter);
    m_updatingNote->setAutoFillBackground(true);
    m_updatingNote->setFont(Look::pointFont(QStringLiteral("Tahoma"), 9, true));
    // The grid is 593 by 369 after addGrid, so the note spans the full width and y 345 to 369, the
    // grid's last 24 pixels.
    m_updatingNote->setGeometry(0, DBGrid1->height() - UpdatingNoteHeight, DBGrid1->width(),
                                UpdatingNoteHeight);
    m_updatingNote->hide();
    // The note is shown while the detail query reports a refresh and hidden when the signal fires
    // with the refresh finished.
    connect(DM->QueryDetail, &QueryDataset::refreshingChanged, this,
            [this] { m_updatingNote->setVisible(DM->QueryDetail->isRefreshing()); });
    DBGrid1->setFocus();

    centreOnScreen();
}

// Only key presses on DBGrid1 are intercepted, and every other event goes straight to
// Form::eventFilter.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Enter goes on to the grid afterwards, as every key does unless its handler ends in an error.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        !ErrorBox::run([this, event] { DBGrid1KeyPress(static_cast<QKeyEvent*>(event)); }))
        return true;
    return Form::eventFilter(watched, event);
}

void TForm1::FormShortCut(QKeyEvent* key)
{
    // These are two separate tests, so a key matching both would close the window and also run the
    // undo.
    if (key->key() == Qt::Key_Escape)
        Close();
    if (DeletionUndo::isUndoKey(key))
        DeletionUndo::run();
}

void TForm1::DBGrid1KeyPress(QKeyEvent* key)
{
    // Any key other than Enter returns at once and reaches the grid unchanged.
    if (!WindowKit::isEnterKey(key))
        return;
    QueryDataset* contacts = DM->QueryDetail;
    FSabt->ShowModalForContact(*contacts, QStringLiteral("name"), TFSabt::ListAction::Edit);
    // The list would go on showing the values from before the edit. It is read again
    // while it shows them; the contact stays the current one, for the envelope too.
    contacts->refresh();
}

void TForm1::Button2Click()
{
    // The report is filled from DM->QueryDetail's current row, the contact the grid and detail
    // texts show.
    Report->fillSlotsFromGroupMember(*DM->QueryDetail);
    Report->Preview();
}

void TForm1::Button1Click()
{
    RepGroup->Preview();
}
