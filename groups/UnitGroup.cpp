#include "groups/UnitGroup.h"
#include "widgets/Look.h"

#include "data/DeletedRows.h"
#include "data/UnitDM.h"
#include "store/Conversions.h"
#include "store/DataSource.h" // DBGrid.h needs it complete
#include "store/Statement.h"
#include "store/TableDataset.h"
#include "store/UserText.h"
#include "widgets/BitBtn.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/LabeledEdit.h"
#include "widgets/MessageBox.h"
#include "widgets/WindowKit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainterPath>

namespace {

// Never displayed: the window has no title bar.
const QString Caption = QStringLiteral("گروه ها");
const QString BackCaption = QStringLiteral("بازگشت");
const QString CodeCaption = QStringLiteral("كد گروه");
const QString NewNameCaption = QStringLiteral("نام گروه جديد");
const QString DeleteCaption = QStringLiteral("حذف");
const QString DeleteQuestion = QStringLiteral("آيا اطلاعات حذف شود ؟");
// Put before the question when the group still has members.
const QString MembersWarning = QStringLiteral(
    "گروه «%1» %2 عضو دارد که پس از حذف گروه، بی‌گروه می‌مانند.");
const QString CodeTitle = QStringLiteral("كد");
const QString NameTitle = QStringLiteral("نام گروه");

// Windows' classic colour for the text of an inactive title bar; Qt's palette has no such role.
const QColor InactiveCaptionText(0xD4, 0xD0, 0xC8);

constexpr int GlyphSize = 18;
// The style leaves 4 px between a button's picture and its caption; a transparent
// strip on the caption's side of the picture widens that to the layout's 10 px.
constexpr int GlyphToCaption = 10;
constexpr int StyleIconSpacing = 4;

// A prohibition sign, a ring crossed by a bar from top left to bottom right,
// filling the square `box`.
QPainterPath prohibitionSign(const QRectF& box)
{
    const QPointF centre = box.center();
    const qreal outer = box.width() / 2 - 1;
    const qreal inner = outer - 3;
    QPainterPath disc;
    disc.addEllipse(centre, outer, outer);
    QPainterPath hole;
    hole.addEllipse(centre, inner, inner);
    QPainterPath bar;
    bar.addRect(QRectF(-outer, -1.5, 2 * outer, 3));
    bar = QTransform().translate(centre.x(), centre.y()).rotate(45).map(bar);
    return disc.subtracted(hole).united(bar.intersected(disc)).simplified();
}

// The delete button's picture: the sign in red, and its grey outline while the
// button is disabled. The picture stands right of the caption in this
// right-to-left window, so the strip goes on its left.
QIcon deleteGlyph()
{
    const int strip = GlyphToCaption - StyleIconSpacing;
    return WindowKit::pathIcon(prohibitionSign(QRectF(strip, 0, GlyphSize, GlyphSize)),
                               QSize(strip + GlyphSize, GlyphSize), Qt::NoPen, QColor(0xE0, 0x10, 0x10));
}

} // namespace

TFormGroup* FormGroup = nullptr;

TFormGroup::TFormGroup(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("FormGroup"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(Caption);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(287, 542);
    setFont(Look::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    Look::setBackground(this, Look::MoneyGreen);

    const QFont buttonFont = Look::pixelFont(QStringLiteral("Nazanin"), 16, true);
    const QFont editLabelFont = Look::pixelFont(QStringLiteral("Nazanin"), 13, true);

    BitBtn1 = WindowKit::addBitBtn(this, QStringLiteral("BitBtn1"), BackCaption, buttonFont,
                                   {48, 504, 75, 25}, mrRetry);

    cod = new LabeledEdit(CodeCaption, this);
    cod->setObjectName(QStringLiteral("cod"));
    cod->setReadOnly(true);
    cod->setLayoutDirection(Qt::LeftToRight);
    QPalette codPalette = cod->palette();
    codPalette.setColor(QPalette::Base, InactiveCaptionText);
    cod->setPalette(codPalette);
    cod->EditLabel()->setFont(editLabelFont);
    cod->setGeometry(200, 10, 41, 21);

    name = WindowKit::addLabeledEdit(this, QStringLiteral("name"), NewNameCaption,
                                     Look::pixelFont(QStringLiteral("Nazanin"), 16, true), editLabelFont,
                                     {8, 3, 121, 34});

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setLayoutDirection(Qt::RightToLeft);
    DBGrid1->setFont(Look::pixelFont(QStringLiteral("Nazanin"), 15, true));
    const QFont titleFont = Look::pixelFont(QStringLiteral("Tahoma"), 11);
    DBGridColumn codeColumn(QStringLiteral("Code"), CodeTitle, 52);
    codeColumn.alignment = Qt::AlignCenter;
    codeColumn.titleFont = titleFont;
    codeColumn.titleAlignment = Qt::AlignCenter;
    DBGridColumn nameColumn(QStringLiteral("Name"), NameTitle, 180);
    nameColumn.color = this->palette().color(QPalette::ToolTipBase);
    nameColumn.titleFont = titleFont;
    nameColumn.titleAlignment = Qt::AlignCenter;
    DBGrid1->setColumns({codeColumn, nameColumn});
    // The data module comes into being after this window.
    DBGrid1->setDataSourceName(QStringLiteral("DataSourceGroup"));
    DBGrid1->setGeometry(8, 40, 273, 457);
    DBGrid1->setRowDeleter([](Dataset& groups) {
        DeletedRows(DM->ADOConnection).deleteCurrent(groups, DeletedRows::Kind::Group);
    });

    BitBtn2 =
        WindowKit::addBitBtn(this, QStringLiteral("BitBtn2"), DeleteCaption, buttonFont, {160, 504, 75, 25},
                             deleteGlyph(), QSize(GlyphToCaption - StyleIconSpacing + GlyphSize, GlyphSize));
    // Without it the style puts a right-to-left caption at the button's far
    // edge instead of next to its picture.
    BitBtn2->setStyleSheet(QStringLiteral("text-align: center;"));

    setTabOrder(BitBtn1, cod);
    setTabOrder(cod, name);
    setTabOrder(name, DBGrid1);
    setTabOrder(DBGrid1, BitBtn2);

    connect(BitBtn1, &BitBtn::clicked, this, ErrorBox::slot(this, &TFormGroup::BitBtn1Click));
    connect(BitBtn2, &BitBtn::clicked, this, ErrorBox::slot(this, &TFormGroup::BitBtn2Click));

    centreOnScreen();
}

// The next code is the largest code in the table plus one, and 1 when no code
// is 1 or more. The scan leaves the last group current.
void TFormGroup::FormShow()
{
    TableDataset* groups = DM->TableGroup;
    qint64 nextCode = 1;
    groups->Open();
    groups->First();
    while (!groups->Eof()) {
        // A group given no code in the grid reads as 0 and never counts.
        const qint64 code = groups->FieldValues(QStringLiteral("code")).toLongLong();
        if (nextCode - 1 < code)
            nextCode = code + 1;
        groups->Next();
    }
    cod->setText(UserText::persianDigits(IntToStr(nextCode)));
}

void TFormGroup::FormShortCut(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape)
        leave();
}

void TFormGroup::FormCloseRequest()
{
    leave();
}

// A change typed into the grid and still pending, in a cell editor or in the row, is
// written first, as leaving its row writes it; should the store refuse it, the window
// stays open with the error. The grid's own Escape, which comes after, then finds
// nothing to give up.
void TFormGroup::leave()
{
    DBGrid1->commitOpenEditor();
    Dataset* groups = DM->TableGroup;
    if (groups->Active() && groups->state() != Dataset::State::Browse) {
        try {
            if (groups->isModified())
                groups->Post();
            else
                groups->Cancel();
        } catch (...) {
            // The back button has set the window's result already.
            setModalResult(mrNone);
            throw;
        }
    }
    Close();
}

bool TFormGroup::eventFilter(QObject* watched, QEvent* event)
{
    // The key goes on to the edit afterwards, whatever the handler did, unless it ended in an error.
    if (watched == name && event->type() == QEvent::KeyPress &&
        !ErrorBox::run([this, event] { nameKeyPress(static_cast<QKeyEvent*>(event)); }))
        return true;
    return Form::eventFilter(watched, event);
}

// Enter adds a group with the next code and the typed name, and readies the
// edits for the next group.
void TFormGroup::nameKeyPress(const QKeyEvent* key)
{
    if (!WindowKit::isEnterKey(key))
        return;
    TableDataset* groups = DM->TableGroup;
    groups->Open();
    Connection& store = DM->ADOConnection;
    // Another desk, an import or another program may have taken the shown code
    // since the window read the table; then the group gets the largest stored
    // code plus one. Both are read inside the write that uses the code, which
    // holds every other writer off until it commits.
    store.beginWriting();
    qint64 code = 0;
    try {
        code = StrToInt(cod->text());
        if (codeIsTaken(store, code))
            code = largestStoredCode(store) + 1;
        groups->Append();
        // A row the store refuses is given up, so that the next group starts on a
        // fresh row; the error goes on to the default handler.
        WindowKit::postPendingRow(*groups, [this, groups, code] {
            groups->setFieldValues(QStringLiteral("code"), code);
            groups->setFieldValues(QStringLiteral("name"), name->text());
        });
        store.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        if (store.inTransaction())
            store.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
    cod->setText(UserText::persianDigits(IntToStr(code + 1)));
    name->clear();
}

bool TFormGroup::codeIsTaken(const Connection& store, qint64 code)
{
    Statement taken(store, QStringLiteral("SELECT count(*) FROM Grp WHERE Code = ?"));
    taken.bind(1, code);
    return taken.step() && taken.integer(0) > 0;
}

qint64 TFormGroup::largestStoredCode(const Connection& store)
{
    Statement largest(store, QStringLiteral("SELECT max(Code) FROM Grp"));
    return largest.step() ? largest.value(0).toLongLong() : 0;
}

void TFormGroup::BitBtn1Click()
{
    leave();
}

void TFormGroup::BitBtn2Click()
{
    TableDataset* groups = DM->TableGroup;
    const qint64 members =
        groups->isEmpty() ? 0 : memberCount(DM->ADOConnection, groups->FieldValues(QStringLiteral("code")));
    const QString question = members == 0
                                 ? DeleteQuestion
                                 : MembersWarning.arg(groups->FieldValues(QStringLiteral("name")).toString(),
                                                      UserText::persianNumber(members)) +
                                       QLatin1Char('\n') + DeleteQuestion;
    if (MessageBox::questionNoByDefault(question) != QMessageBox::Yes)
        return;
    DeletedRows(DM->ADOConnection).deleteCurrent(*groups, DeletedRows::Kind::Group);
}

qint64 TFormGroup::memberCount(const Connection& store, const QVariant& code)
{
    if (code.isNull())
        return 0;
    Statement members(store, QStringLiteral("SELECT count(*) FROM Phone WHERE Code = ?"));
    members.bind(1, code);
    return members.step() ? members.integer(0) : 0;
}
