#include "entry/UnitSabt.h"
#include "widgets/Look.h"

#include "data/ContactColumns.h"
#include "data/DeletedRows.h"
#include "data/UnitDM.h"
#include "groups/UnitListGroup.h"
#include "mainwindow/UnitMain.h"
#include "store/Conversions.h"
#include "store/Field.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "store/UserText.h"
#include "widgets/BitBtn.h"
#include "widgets/ErrorBox.h"
#include "widgets/LabeledEdit.h"
#include "widgets/MessageBox.h"
#include "widgets/WindowKit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QStyle>
#include <limits>

namespace {

const QString Title = QStringLiteral("ثبت اطلاعات");

const QString AddCaption = QStringLiteral("ثبت");
const QString EditCaption = QStringLiteral("ويرايش");
const QString DeleteCaption = QStringLiteral("حذف");
const QString BackCaption = QStringLiteral("بازگشت");

const QString SaveQuestion = QStringLiteral("آيا اطلاعات ذخيره شود ؟");
const QString SavedMessage = QStringLiteral(".اطلاعات ثبت شد ");
const QString EditedMessage = QStringLiteral(".ويرايش شد");
const QString DeleteQuestion = QStringLiteral("آيا اطلاعات حذف شود ؟");
const QString DeletedMessage = QStringLiteral(".حذف شد");
const QString GroupNotFoundMessage = QStringLiteral("گروه پيدا نشد");
const QString ContactNotFoundMessage = QStringLiteral("شخص پيدا نشد");
const QString CodeMissingMessage = QStringLiteral("کد گروه خالی است؛ شمارهٔ گروه را بنویسید یا آن را از فهرست "
                                                  "گروه‌ها برگزینید.");
const QString CodeNotNumberMessage = QStringLiteral("کد گروه «%1» عدد نیست. شمارهٔ گروه را با رقم بنویسید.");

const QColor Blue(0x00, 0x00, 0xFF);
const QColor TickGreen(0x00, 0x80, 0x00);
const QSize PictureSize(18, 18);

// The add button's own picture: a green tick, and its grey outline for the disabled state.
QIcon tickPicture()
{
    QPainterPath tick;
    tick.moveTo(3, 9.5);
    tick.lineTo(7, 13.5);
    tick.lineTo(15, 4.5);
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return WindowKit::pathIcon(stroker.createStroke(tick), PictureSize, QPen(TickGreen.darker(130), 1),
                               TickGreen);
}

// The standard picture of a button kind; a near one where the style has none for the kind.
QIcon kindPicture(const QStyle* style, QStyle::StandardPixmap kind, QStyle::StandardPixmap nearest)
{
    const QIcon picture = style->standardIcon(kind);
    return picture.isNull() ? style->standardIcon(nearest) : picture;
}

// A field's value as its edit shows it: the group code, a number the program writes
// out, in Persian digits; texts as typed.
QString editText(const Field& field)
{
    return field.dataType() == Field::DataType::Integer ? UserText::persianDigits(field.AsString())
                                                        : field.AsString();
}

} // namespace

TFSabt* FSabt = nullptr;

TFSabt::TFSabt(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("FSabt"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(Title);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(536, 364);
    Look::setBackground(this, Look::MoneyGreen);

    ngroup = new QLabel(this);
    ngroup->setObjectName(QStringLiteral("ngroup"));
    ngroup->setGeometry(232, 8, 169, 25);
    ngroup->setAutoFillBackground(true);
    QPalette groupPalette = ngroup->palette();
    groupPalette.setColor(QPalette::Window, Look::Silver);
    groupPalette.setColor(QPalette::WindowText, Look::Maroon);
    ngroup->setPalette(groupPalette);
    ngroup->setFont(Look::pixelFont(QStringLiteral("Jadid"), 19, true));
    ngroup->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);

    // One edit for each column but Row, named after it in lower case and created in
    // tab order: the columns read right to left, row by row.
    struct Place
    {
        LabeledEdit** edit;
        ContactColumns::Id column;
        QRect geometry;
    };
    const Place places[] = {
        {&code, ContactColumns::Code, {416, 8, 32, 32}},
        {&name, ContactColumns::Name, {112, 48, 337, 32}},
        {&home, ContactColumns::Home, {328, 88, 121, 32}},
        {&company, ContactColumns::Company, {112, 88, 121, 32}},
        {&fax, ContactColumns::Fax, {328, 128, 121, 32}},
        {&mobil, ContactColumns::Mobil, {112, 128, 121, 32}},
        {&factory, ContactColumns::Factory, {328, 168, 121, 32}},
        {&pish, ContactColumns::Pish, {112, 168, 121, 32}},
        {&postcod, ContactColumns::Postcod, {328, 208, 121, 32}},
        {&city, ContactColumns::City, {112, 208, 121, 32}},
        {&ad1, ContactColumns::Ad1, {112, 248, 337, 32}},
        {&ad2, ContactColumns::Ad2, {112, 288, 337, 32}},
        {&ad3, ContactColumns::Ad3, {112, 328, 337, 32}},
    };
    for (const Place& place : places) {
        const ContactColumn& column = ContactColumns::column(place.column);
        *place.edit = addEdit(column.name.toLower(), column.caption, place.geometry);
        if (column.readsLeftToRight)
            (*place.edit)->setReadsLeftToRight();
    }

    const QFont buttonFont = Look::pixelFont(QStringLiteral("Nazanin"), 16, true);
    BitBtn4 = WindowKit::addBitBtn(this, QStringLiteral("BitBtn4"), AddCaption, buttonFont, {16, 272, 75, 25},
                                   tickPicture(), PictureSize, mrOk);
    BitBtn2 =
        WindowKit::addBitBtn(this, QStringLiteral("BitBtn2"), EditCaption, buttonFont, {16, 232, 75, 25},
                             kindPicture(style(), QStyle::SP_DialogIgnoreButton, QStyle::SP_MediaSkipForward),
                             PictureSize, mrIgnore);
    BitBtn3 =
        WindowKit::addBitBtn(this, QStringLiteral("BitBtn3"), DeleteCaption, buttonFont, {16, 192, 75, 25},
                             style()->standardIcon(QStyle::SP_DialogNoButton), PictureSize, mrNo);
    BitBtn1 = WindowKit::addBitBtn(
        this, QStringLiteral("BitBtn1"), BackCaption, buttonFont, {16, 328, 75, 25},
        kindPicture(style(), QStyle::SP_DialogRetryButton, QStyle::SP_BrowserReload), PictureSize, mrRetry);
    setCancelButton(BitBtn3);

    connect(BitBtn1, &BitBtn::clicked, this, ErrorBox::slot(this, &TFSabt::BitBtn1Click));
    connect(BitBtn2, &BitBtn::clicked, this, ErrorBox::slot(this, &TFSabt::BitBtn2Click));
    connect(BitBtn3, &BitBtn::clicked, this, ErrorBox::slot(this, &TFSabt::BitBtn3Click));
    connect(BitBtn4, &BitBtn::clicked, this, ErrorBox::slot(this, &TFSabt::BitBtn4Click));

    for (const QString& column : ContactColumns::textNames())
        m_textFields << qMakePair(column.toLower(), findChild<LabeledEdit*>(column.toLower()));
    // A list fills the name first, then the other edits in tab order.
    m_listFields << qMakePair(name, name->objectName());
    for (LabeledEdit* edit : std::as_const(m_edits))
        if (edit != name)
            m_listFields << qMakePair(edit, edit->objectName());

    centreOnScreen();
}

LabeledEdit* TFSabt::addEdit(const QString& objectName, const QString& caption, const QRect& geometry)
{
    LabeledEdit* edit = WindowKit::addLabeledEdit(
        // The layout's Traffic bold 13 px: the texts of a contact, shown in the windows' face for them.
        this, objectName, caption, Look::contactTextFont(13, true),
        Look::pixelFont(QStringLiteral("Nazanin"), 16, false), geometry);
    // A stored text of any length is shown and saved whole: QLineEdit would cut it at
    // 32767 characters, and saving would then shorten the contact unasked.
    edit->setMaxLength(std::numeric_limits<int>::max());
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, Blue);
    edit->setPalette(palette);
    if (!m_edits.isEmpty())
        setTabOrder(m_edits.last(), edit);
    m_edits << edit;
    return edit;
}

bool TFSabt::eventFilter(QObject* watched, QEvent* event)
{
    // Enter goes on to the edit afterwards, as every key does unless its handler ends in an error.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool handled = ErrorBox::run([this, watched, key] {
            if (watched == code)
                codeKeyPress(key);
            else if (m_edits.contains(watched))
                nameKeyPress(key);
        });
        if (!handled)
            return true;
    }
    return Form::eventFilter(watched, event);
}

void TFSabt::ShowForNewContact()
{
    setMode(BitBtn4);
    Show();
}

void TFSabt::ShowModalForContact(const Dataset& list, const QString& nameField, ListAction action)
{
    if (!isVisible()) {
        for (const auto& [edit, field] : m_listFields)
            edit->setText(editText(list.FieldByName(field == QLatin1String("name") ? nameField : field)));
        const QVariant row = list.FieldByName(ContactColumns::name(ContactColumns::Row)).Value();
        m_chosenRow = row.isNull() ? std::nullopt : std::optional<qint64>(row.toLongLong());
        setMode(action == ListAction::Edit ? BitBtn2 : BitBtn3);
    }
    ShowModal();
}

void TFSabt::setPickedGroup(const QString& groupCode, const QString& groupName)
{
    code->setText(groupCode);
    ngroup->setText(groupName);
    name->setFocus();
}

void TFSabt::setMode(BitBtn* actionButton)
{
    for (BitBtn* button : {BitBtn4, BitBtn2, BitBtn3})
        button->setVisible(button == actionButton);
}

void TFSabt::FormShow()
{
    m_backFromGroupPicker = false;
    if (m_chosenRow)
        locateChosenContact();
}

bool TFSabt::locateChosenContact()
{
    TableDataset* contacts = DM->TableSabt;
    // A contact another program added since the table was read is read alone, by its
    // identity (Row is the store's row identity), not with the whole table again.
    if (!contacts->LocateStoredRow(*m_chosenRow))
        return false;
    // Another program may have changed the contact since the list read it: the
    // user sees, and the write starts from, what the file holds now.
    if (!contacts->RefreshRecord())
        return false;
    for (const auto& [edit, field] : m_listFields)
        edit->setText(editText(contacts->FieldByName(field)));
    return true;
}

bool TFSabt::chosenContactIsCurrent() const
{
    const QVariant current = DM->TableSabtRow->Value();
    return m_chosenRow && !current.isNull() && current.toLongLong() == *m_chosenRow;
}

void TFSabt::FormActivate()
{
    if (std::exchange(m_backFromGroupPicker, false))
        return;
    code->setFocus();
}

void TFSabt::FormClose()
{
    clearEdits();
    // A later showing acts on the contact its caller chooses then.
    m_chosenRow.reset();
}

void TFSabt::FormShortCut(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape)
        BitBtn1Click();
}

void TFSabt::codeKeyPress(QKeyEvent* key)
{
    if (!WindowKit::isEnterKey(key))
        return;
    if (code->text().isEmpty()) {
        FListGroup->ShowModal();
        // As after any modal window this window becomes active again; the pick, not that
        // activation, decides where the focus goes.
        m_backFromGroupPicker = true;
        activateWindow();
    }
    if (code->text().isEmpty())
        return;

    // The first group in table order with the typed number wins; the text is converted
    // before the first comparison, so a text that is no number fails on an empty table too.
    Dataset* groups = DM->TableGroup;
    groups->First();
    for (;;) {
        const int typedCode = StrToInt(code->text());
        const QVariant groupCode = groups->FieldValues(QStringLiteral("code"));
        if (!groupCode.isNull() && groupCode.toLongLong() == typedCode)
            break;
        if (groups->Eof())
            break;
        groups->Next();
    }
    if (!groups->Eof()) {
        ngroup->setText(groups->FieldValues(QStringLiteral("name")).toString());
        name->setFocus();
    } else {
        MessageBox::information(GroupNotFoundMessage);
        ngroup->clear();
        code->setFocus();
    }
}

void TFSabt::nameKeyPress(QKeyEvent* key)
{
    if (WindowKit::isEnterKey(key))
        focusNextChild();
}

// Closed from the title bar or the taskbar, the window is left as with its back
// button, so that the program does not end behind the hidden main window.
void TFSabt::FormCloseRequest()
{
    BitBtn1Click();
}

void TFSabt::BitBtn1Click()
{
    Close();
    if (OpenedFromMain == 1)
        FormMain->Show();
}

void TFSabt::BitBtn2Click()
{
    if (!chosenContactIsCurrent()) {
        MessageBox::information(ContactNotFoundMessage);
        return;
    }
    const std::optional<QVariant> groupCode = codeToWrite(DM->TableSabt->FieldValues(QStringLiteral("code")));
    if (!groupCode) {
        // The window stays open with everything typed, for the code to be corrected.
        setModalResult(mrNone);
        return;
    }
    DM->TableSabt->Edit();
    postContactFields(*groupCode);
    MessageBox::information(EditedMessage);
    rerunSearchResults();
    Close();
}

void TFSabt::BitBtn3Click()
{
    if (MessageBox::questionNoByDefault(DeleteQuestion) != QMessageBox::Yes)
        return;
    if (!chosenContactIsCurrent()) {
        MessageBox::information(ContactNotFoundMessage);
        return;
    }
    DM->TableSabt->Edit();
    DeletedRows(DM->ADOConnection).deleteCurrent(*DM->TableSabt, DeletedRows::Kind::Contact);
    m_chosenRow.reset();
    MessageBox::information(DeletedMessage);
    rerunSearchResults();
}

void TFSabt::BitBtn4Click()
{
    // Only an explicit No stops: closing the box from its title bar stores the contact.
    if (MessageBox::question(SaveQuestion) == QMessageBox::No)
        return;
    const std::optional<QVariant> groupCode = codeToWrite({});
    if (!groupCode)
        return;
    DM->TableSabt->Open();
    DM->TableSabt->Append();
    postContactFields(*groupCode);
    MessageBox::information(SavedMessage);
    ngroup->clear();
    code->setFocus();
    clearEdits();
}

std::optional<QVariant> TFSabt::codeToWrite(const QVariant& storedCode)
{
    const QString typed = code->text();
    // A contact that another program or an old import left without a group stays so.
    if (typed.trimmed().isEmpty() && m_chosenRow && storedCode.toString().trimmed().isEmpty())
        return storedCode;
    try {
        return QVariant(StrToInt(typed));
    } catch (const ConversionError&) {
        MessageBox::information(typed.trimmed().isEmpty() ? CodeMissingMessage
                                                          : CodeNotNumberMessage.arg(typed));
        code->setFocus();
        code->selectAll();
        return std::nullopt;
    }
}

void TFSabt::postContactFields(const QVariant& groupCode)
{
    Dataset* contacts = DM->TableSabt;
    WindowKit::postPendingRow(*contacts, [this, contacts, groupCode] {
        contacts->setFieldValues(QStringLiteral("code"), groupCode);
        for (const auto& [field, edit] : m_textFields)
            contacts->setFieldValues(field, edit->typedText());
    });
}

void TFSabt::clearEdits()
{
    for (LabeledEdit* edit : m_edits)
        edit->clear();
}

void TFSabt::rerunSearchResults()
{
    // The list shown goes on showing its rows until the new ones are in.
    DM->QuerySearch->refresh();
}
