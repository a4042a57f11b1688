/*
 * The main window: a black, fixed-size window with a menu bar, a help line, a maroon panel of four
 * navigation labels, and a status line. The menu commands and the labels run the same handlers
 * through ErrorBox::run, and one event filter turns mouse events on the client area, panel, labels
 * and status bar into hover looks, help texts and clicks. Opening the entry or search window hides
 * this one behind it, hands it the function-key commands and records in OpenedFromMain which
 * window it was. Construction registers this window as the main form, and the clock in the status
 * line starts with the first showing.
 */
#include "mainwindow/UnitMain.h"
#include "mainwindow/DeletionUndo.h"
#include "mainwindow/ToolsMenu.h"
#include "widgets/Look.h"

#include "browse/UnitSearch.h"
#include "browse/Unitnama.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "groups/UnitGroup.h"
#include "store/DataSource.h"
#include "store/QueryDataset.h"
#include "store/SolarDate.h"
#include "store/UserText.h"
#include "widgets/BitBtn.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

namespace {

const QString Caption = QStringLiteral("ذخيره شماره تلفن به صورت رايانه اي با امكان چاپ");
const QString Label3Caption = QStringLiteral("گروه ها");
const QString Label4Caption = QStringLiteral("ثبت");
const QString Label5Caption = QStringLiteral("جستجو");
const QString Label6Caption = QStringLiteral("نمايش");
const QString Label3Help = QStringLiteral("نمايش و ويرايش و اضافه كردن به گروه ها");
const QString Label4Help = QStringLiteral("ثبت تلفن و مشخصات افراد  (اضافه شدن به اطلاعات)");
const QString Label5Help = QStringLiteral("جستجو - ويرايش - حذف و چاپ اطلاعات");
const QString Label6Help = QStringLiteral("نمايش اطلاعات به صورت تفكيك");
const QString N1Caption = QStringLiteral("عمليات");
const QString N2Caption = QStringLiteral("اطلاعات");
const QString N3Caption = QStringLiteral("گزارشات");
const QString N4Caption = QStringLiteral("خروج");
const QString N5Caption = QStringLiteral("ثبت تلفن");
const QString N6Caption = QStringLiteral("گروه ها");
const QString N7Caption = QStringLiteral("جستجوي تلفن");
const QString N8Caption = QStringLiteral("نمايش تفکيک");
const QString N9Caption = QStringLiteral("خروج");
const QString HourLabel = QStringLiteral("ساعت : ");
const QString GregorianLabel = QStringLiteral("     تاريخ ميلادي : ");
const QString SolarLabel = QStringLiteral("      تاريخ شمسي : ");
const QString DateGap = QStringLiteral("    ");
// Hours, minutes and seconds as a Persian reader writes them; no time zone.
const QString TimeFormat = QStringLiteral("H:mm:ss");
const QString HoverFont = QStringLiteral("jadid");
const QString RestFont = QStringLiteral("zar");

constexpr int ClientWidth = 688;
constexpr int ClientHeight = 148;
constexpr int ClockIntervalMs = 100;
constexpr int DateCapacity = 255;
constexpr int NavigationFontPoints = 14;
constexpr int PressedFontPoints = 10;

// The text as an island of its own direction in the right-to-left status line, so
// that it reads as written whatever its neighbours: "13 Dec 2026" would otherwise
// show its day after the month and year, a time zone "+0330" its sign last.
QString isolated(const QString& text, Qt::LayoutDirection direction)
{
    // U+2066 and U+2067 are the Unicode left-to-right and right-to-left isolates, and U+2069
    // closes either one, so each call wraps the text in exactly one isolate.
    const QChar open(direction == Qt::LeftToRight ? 0x2066 : 0x2067);
    return open + text + QChar(0x2069);
}

} // namespace

TFormMain* FormMain = nullptr;
// 0 until a label or command opens a window from here: Label4Click sets 1 and Label5Click sets 2,
// and nothing here resets it.
int OpenedFromMain = 0;

TFormMain::TFormMain(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(Caption);
    setLayoutDirection(Qt::RightToLeft);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    Look::setBackground(this, Qt::black);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The menu keeps the desktop's colours, not the window's black.
    QPalette menuPalette = MainMenu1->palette();
    // Only these six roles take the application's colours; any other role stays as the menu bar
    // inherited it.
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button,
                                           QPalette::ButtonText, QPalette::Base, QPalette::Text})
        menuPalette.setColor(role, QApplication::palette().color(role));
    MainMenu1->setPalette(menuPalette);
    MainMenu1->setAutoFillBackground(true);
    N1 = MainMenu1->addMenu(N1Caption);
    N2 = MainMenu1->addMenu(N2Caption);
    N3 = MainMenu1->addMenu(N3Caption);
    N4 = MainMenu1->addMenu(N4Caption);
    // Each label has a matching menu command with the same handler: F5 for entry, F6 for groups,
    // F7 for search, F8 for the separate display and F10 for exit.
    N5 = makeCommand(N1, N5Caption, Qt::Key_F5, &TFormMain::Label4Click);
    N6 = makeCommand(N2, N6Caption, Qt::Key_F6, &TFormMain::Label3Click);
    N7 = makeCommand(N3, N7Caption, Qt::Key_F7, &TFormMain::Label5Click);
    N8 = makeCommand(N3, N8Caption, Qt::Key_F8, &TFormMain::Label6Click);
    N9 = makeCommand(N4, N9Caption, Qt::Key_F10, &TFormMain::N9Click);
    // After the described commands of its menu; Ctrl+Z of the main window alone, so
    // that the edits of the other windows keep their own undo.
    UndoDeletion = N2->addAction(DeletionUndo::caption());
    UndoDeletion->setObjectName(QStringLiteral("UndoDeletion"));
    UndoDeletion->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    UndoDeletion->setShortcutContext(Qt::WindowShortcut);
    connect(UndoDeletion, &QAction::triggered, this, [] { ErrorBox::run(&DeletionUndo::run); });
    // After the described menus: contacts in and out, and backups.
    Tools = new ToolsMenu(MainMenu1, this);
    // The client area starts under the menu at its natural height, and the window is fixed to that
    // height plus ClientHeight, so no resize can move the panel or the status line.
    const int menuHeight = MainMenu1->sizeHint().height();
    MainMenu1->setGeometry(0, 0, ClientWidth, menuHeight);

    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    Client->setGeometry(0, menuHeight, ClientWidth, ClientHeight);
    Client->setMouseTracking(true);
    // Mouse tracking on each filtered widget makes MouseMove arrive without a button held, which
    // the help line and the Label5 font depend on.
    Client->installEventFilter(this);
    setFixedSize(ClientWidth, menuHeight + ClientHeight);

    Label1 = new QLabel(Client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 0, ClientWidth, 41);
    Label1->setAlignment(Qt::AlignCenter);
    Look::setBackground(Label1, Qt::black);
    QFont helpFont(QStringLiteral("Titr"), 16, QFont::Bold);
    Label1->setFont(helpFont);
    QPalette helpPalette = Label1->palette();
    helpPalette.setColor(QPalette::WindowText, Look::MoneyGreen);
    Label1->setPalette(helpPalette);
    Label1->setMouseTracking(true);
    Label1->installEventFilter(this);

    Panel2 = new QFrame(Client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(12, 51, 660, 52);
    Panel2->setFrameShape(QFrame::Box);
    Panel2->setLineWidth(1);
    Look::setBackground(Panel2, Look::Maroon);
    Panel2->setMouseTracking(true);
    Panel2->installEventFilter(this);

    Label3 = makeNavigationLabel(Label3Caption, 578);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = makeNavigationLabel(Label4Caption, 418);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = makeNavigationLabel(Label5Caption, 218);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6 = makeNavigationLabel(Label6Caption, 50);
    Label6->setObjectName(QStringLiteral("Label6"));

    StatusBar1 = new QStatusBar(Client);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 112, ClientWidth, 30);
    StatusBar1->setSizeGripEnabled(false);
    Look::setBackground(StatusBar1, Qt::white);
    StatusPanel = new QLabel(StatusBar1);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setFixedWidth(500);
    StatusPanel->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(StatusPanel);
    StatusBar1->setMouseTracking(true);
    StatusBar1->installEventFilter(this);
    StatusPanel->setMouseTracking(true);
    StatusPanel->installEventFilter(this);

    // Ticks once the event loop runs: the timer starts with the first showing.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(ClockIntervalMs);
    connect(Timer1, &QTimer::timeout, this, ErrorBox::slot(this, &TFormMain::Timer1Timer));

    centreOnScreen();
    Form::setMainForm(this);
}

// The label's parent must be Panel2, because eventFilter takes exactly the children of Panel2 as
// navigation labels. Each label is 70 by 25 at y 11 inside the 52-high panel, so the lefts 578,
// 418, 218 and 50 give four boxes that do not overlap.
QLabel* TFormMain::makeNavigationLabel(const QString& caption, int left)
{
    auto* label = new QLabel(caption, Panel2);
    label->setGeometry(left, 11, 70, 25);
    label->setCursor(Qt::PointingHandCursor);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(QFont(RestFont, NavigationFontPoints));
    Look::setBackground(label, Look::Maroon);
    label->setMouseTracking(true);
    label->installEventFilter(this);
    return label;
}

QAction* TFormMain::makeCommand(QMenu* menu, const QString& caption, Qt::Key key,
                                void (TFormMain::*handler)())
{
    QAction* action = menu->addAction(caption);
    action->setShortcut(QKeySequence(key));
    // The keys also work from the windows the main window hides behind.
    action->setShortcutContext(Qt::ApplicationShortcut);
    // The lambda takes the handler by value, so one connection serves whichever of the five
    // commands made it.
    connect(action, &QAction::triggered, this, [this, handler] {
        // Inside a modal run the main window is disabled: its keys do nothing.
        if (QApplication::activeModalWidget())
            return;
        ErrorBox::run([this, handler] { (this->*handler)(); });
    });
    return action;
}

// Starting an active QTimer would restart its interval, so a later show leaves the running clock
// alone.
void TFormMain::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    if (!Timer1->isActive())
        Timer1->start();
}

// Adding an action a widget already has does not add it twice, so repeated trips to the same
// window leave one copy of each command there. The commands go along with the window, and this
// window is then hidden.
void TFormMain::hideBehind(QWidget* window)
{
    window->addActions({N5, N6, N7, N8, N9});
    hide();
}

void TFormMain::Label3Click()
{
    // The main window stays shown while the groups window is up.
    FormGroup->ShowModal();
}

void TFormMain::Label4Click()
{
    // The entry window is set up for a new contact before this window hides behind it.
    FSabt->ShowForNewContact();
    OpenedFromMain = 1;
    hideBehind(FSabt);
}

void TFormMain::Label5Click()
{
    // Read again while the window shows the rows it showed last.
    DM->QuerySearch->refresh();
    FormSearch->Show();
    OpenedFromMain = 2;
    hideBehind(FormSearch);
}

void TFormMain::Label6Click()
{
    // Each query is closed and then reopened, master before detail, so Form1 opens on rows read
    // now rather than on the rows of an earlier opening.
    DM->QueryMaster->setActive(false);
    DM->QueryMaster->setActive(true);
    DM->QueryDetail->setActive(false);
    DM->QueryDetail->setActive(true);
    Form1->ShowModal();
}

void TFormMain::N9Click()
{
    QApplication::quit();
}

// Only F8 has an effect here. It shows the search window without the refresh, the OpenedFromMain
// mark or the hiding that Label5Click does.
void TFormMain::FormShortCut(QKeyEvent* key)
{
    if (key->key() == Qt::Key_F8)
        FormSearch->Show();
}

void TFormMain::FormClose()
{
    QApplication::quit();
}

void TFormMain::Timer1Timer()
{
    // Fills both date members, each up to DateCapacity characters. The second shows right after
    // the solar label and the first after DateGap.
    date_shamsi(m_firstDate, DateCapacity, m_secondDate, DateCapacity);
    // The Gregorian date as the desk's locale writes it; the time in Persian digits
    // like the solar date, whatever the locale.
    const QLocale locale = QLocale::system();
    // At 9:05:07 in the morning the format gives "9:05:07", whose digits are then turned into
    // Persian ones. At a 100 ms tick the shown second lags the clock by at most a tenth of a
    // second.
    const QString time = UserText::persianDigits(QTime::currentTime().toString(TimeFormat));
    const QString date = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    StatusPanel->setText(HourLabel + isolated(time, Qt::LeftToRight) + GregorianLabel +
                         isolated(date, locale.textDirection()) + SolarLabel +
                         isolated(m_secondDate, Qt::RightToLeft) + DateGap +
                         isolated(m_firstDate, Qt::RightToLeft));
}

// Only navigation labels reach here, so any label that is not Label3, Label4 or Label5 takes
// Label6's help. The repaint paints the silver background and hover font at once rather than at
// the next pass of the event loop.
void TFormMain::LabelMouseEnter(QLabel* label)
{
    Look::setBackground(label, Look::Silver);
    QFont font = label->font();
    font.setFamily(HoverFont);
    label->setFont(font);
    if (label == Label3)
        Label1->setText(Label3Help);
    else if (label == Label4)
        Label1->setText(Label4Help);
    else if (label == Label5)
        Label1->setText(Label5Help);
    else
        Label1->setText(Label6Help);
    label->repaint();
}

// Only the background and the font family go back, so a point size left by a press on Label5 stays
// until the next move over it.
void TFormMain::LabelMouseLeave(QLabel* label)
{
    Look::setBackground(label, Look::Maroon);
    QFont font = label->font();
    font.setFamily(RestFont);
    label->setFont(font);
    label->repaint();
}

// Moving over the bare client area or the panel between labels empties the help line, so a help
// text lasts only while the pointer is on a label.
void TFormMain::FormMouseMove()
{
    Label1->clear();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    // A QLabel counts as a navigation label only when its parent is Panel2. Label1 and StatusPanel
    // are QLabels too, but they fail this test.
    auto* label = qobject_cast<QLabel*>(watched);
    const bool navigation = label && label->parent() == Panel2;
    switch (event->type()) {
    case QEvent::Enter:
        if (navigation)
            LabelMouseEnter(label);
        break;
    case QEvent::Leave:
        if (navigation)
            LabelMouseLeave(label);
        break;
    // A press shrinks Label5 to PressedFontPoints and a release does not restore it; the next move
    // over it brings back NavigationFontPoints. For example, a press gives 10 points, and a move
    // after the release gives 14 again.
    case QEvent::MouseMove:
        if (watched == Client || watched == Panel2)
            FormMouseMove();
        else if (watched == Label5) {
            QFont font = Label5->font();
            font.setPointSize(NavigationFontPoints);
            Label5->setFont(font);
        }
        // Moves over a label, the help line or the status bar stop here.
        return true;
    case QEvent::MouseButtonPress:
        if (watched == Label5) {
            QFont font = Label5->font();
            font.setPointSize(PressedFontPoints);
            Label5->setFont(font);
        }
        break;
    // Releasing outside the label's own rectangle after pressing on it runs nothing, so dragging
    // off a label cancels the click.
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the left button clicks.
        if (navigation && mouse->button() == Qt::LeftButton &&
            label->rect().contains(mouse->position().toPoint())) {
            ErrorBox::run([this, label] {
                if (label == Label3)
                    Label3Click();
                else if (label == Label4)
                    Label4Click();
                else if (label == Label5)
                    Label5Click();
                else
                    Label6Click();
            });
            // The handled release stops here, so it never reaches Form::eventFilter.
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Every event not consumed above goes on to the base filter, including the Enter, Leave and
    // press events handled above.
    return Form::eventFilter(watched, event);
}
