#include "browse/UnitSearch.h"
#include "widgets/Look.h"

#include "browse/ContactDetailArea.h"
#include "browse/NumberMenu.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "mainwindow/DeletionUndo.h"
#include "mainwindow/UnitMain.h"
#include "reports/UnitRepList.h"
#include "reports/UnitReport.h"
#include "search/ColumnOrder.h"
#include "search/ContactIndex.h"
#include "search/SearchQuery.h"
#include "search/SearchStatements.h"
#include "store/DataSource.h"
#include "store/DatabaseError.h"
#include "store/Field.h"
#include "store/QueryDataset.h"
#include "widgets/BitBtn.h"
#include "widgets/DBGrid.h"
#include "widgets/DBText.h"
#include "widgets/ErrorBox.h"
#include "widgets/LabeledEdit.h"
#include "widgets/WindowKit.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScopedValueRollback>
#include <QStyle>

namespace {

const QString ESearchCaption = QStringLiteral("نام مورد جستجو");
const QString EditSearchCodeCaption = QStringLiteral(" گروه مورد جستجو");
const QString ByRowCaption = QStringLiteral("نمايش بر اساس رديف");
const QString ByNameCaption = QStringLiteral("نمايش کليه اطلاعات بر اساس حروف الفبا");
const QString PrintListCaption = QStringLiteral("چاپ ليست");
const QString PrintCaption = QStringLiteral("چاپ");
const QString BackCaption = QStringLiteral("بازگشت");
const QString HelpLine =
    QStringLiteral("Enter ويرايش اطلاعات با - Delete راهنما    :        حذف اطلاعات با ");
const QString RowTitle = QStringLiteral("رديف");
const QString GroupCodeTitle = QStringLiteral("کد گروه");
const QString NameTitle = QStringLiteral("نام");
const QString HomeTitle = QStringLiteral("منزل");
const QString CompanyTitle = QStringLiteral("اداره");
const QString FaxTitle = QStringLiteral("فاكس");
const QString NothingFound = QStringLiteral("هیچ مخاطبی پیدا نشد");
const QString BringingUpToDate = QStringLiteral("در حال به‌روز کردن فهرست…");

const QColor TickGreen(0x00, 0x80, 0x00);
const QSize ButtonPictureSize(18, 18);
const QSize ListPictureSize(32, 32);

// Two green ticks, one behind the other: the picture of the print buttons.
QIcon doubleTickPicture()
{
    auto tick = [](qreal dx) {
        QPainterPath path;
        path.moveTo(1 + dx, 9.5);
        path.lineTo(4.5 + dx, 13.5);
        path.lineTo(11 + dx, 4.5);
        QPainterPathStroker stroker;
        stroker.setWidth(2.5);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        return stroker.createStroke(path);
    };
    return QIcon(WindowKit::pathPicture(tick(0).united(tick(6)), ButtonPictureSize,
                                        QPen(TickGreen.darker(130), 1), TickGreen));
}

// A ruled page with three lines of entries, in two colours: the picture of the show-all buttons.
QIcon listPicture()
{
    QPixmap picture(ListPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(5, 2, 22, 28);
    painter.setBrush(Qt::black);
    for (int y = 8; y <= 22; y += 7) {
        painter.drawRect(8, y, 3, 3);
        painter.drawLine(14, y + 1, 24, y + 1);
    }
    return QIcon(picture);
}

} // namespace

TFormSearch* FormSearch = nullptr;
QString SearchStatementFirstLine;

TFormSearch::TFormSearch(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("FormSearch"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(792, 565);
    Look::setBackground(this, Look::MoneyGreen);
    // Each key runs the name search again: the rows come from every contact kept in
    // Persian order, as long as the data module lives.
    m_contacts = new ContactIndex(DM->ADOConnection, DM);
    connect(m_contacts, &ContactIndex::contactsRead, this, ErrorBox::slot(this, &TFormSearch::contactsRead));
    // A list of any window read again on a thread of its own may meet a store error
    // there: it reaches the error box as a slot's error does.
    for (Dataset* dataset : DM->findChildren<Dataset*>()) {
        connect(dataset, &Dataset::readingFailed, this,
                [](const QString& text) { ErrorBox::run([&text] { throw DatabaseError(text); }); });
    }

    const QFont editFont = Look::pixelFont(QStringLiteral("Nazanin"), 16, true);
    const QFont editLabelFont = Look::pixelFont(QStringLiteral("Nazanin"), 16, false);
    ESearch = WindowKit::addLabeledEdit(this, QStringLiteral("ESearch"), ESearchCaption, editFont,
                                        editLabelFont, {536, 11, 121, 34});
    EditSearchCode = WindowKit::addLabeledEdit(this, QStringLiteral("EditSearchCode"), EditSearchCodeCaption,
                                               editFont, editLabelFont, {536, 48, 121, 34});
    EditSearchCode->EditLabel()->setAutoFillBackground(true);

    const QFont showAllFont = Look::pixelFont(QStringLiteral("Nazanin"), 11, true);
    const QFont buttonFont = Look::pixelFont(QStringLiteral("Nazanin"), 16, true);
    BitBtn4 = WindowKit::addBitBtn(this, QStringLiteral("BitBtn4"), ByRowCaption, showAllFont,
                                   {288, 11, 208, 34}, listPicture(), ListPictureSize);
    BitBtn3 = WindowKit::addBitBtn(this, QStringLiteral("BitBtn3"), ByNameCaption, showAllFont,
                                   {288, 51, 209, 34}, listPicture(), ListPictureSize);
    BitBtn5 = WindowKit::addBitBtn(this, QStringLiteral("BitBtn5"), PrintListCaption, buttonFont,
                                   {120, 11, 121, 34}, doubleTickPicture(), ButtonPictureSize);
    BitBtn2 = WindowKit::addBitBtn(this, QStringLiteral("BitBtn2"), PrintCaption, buttonFont,
                                   {120, 51, 121, 34}, doubleTickPicture(), ButtonPictureSize);
    BitBtn1 = WindowKit::addBitBtn(this, QStringLiteral("BitBtn1"), BackCaption, buttonFont, {8, 16, 105, 65},
                                   style()->standardIcon(QStyle::SP_BrowserReload), ButtonPictureSize);
    connect(BitBtn1, &BitBtn::clicked, this, ErrorBox::slot(this, &TFormSearch::BitBtn1Click));
    connect(BitBtn2, &BitBtn::clicked, this, ErrorBox::slot(this, &TFormSearch::BitBtn2Click));
    connect(BitBtn3, &BitBtn::clicked, this, ErrorBox::slot(this, &TFormSearch::BitBtn3Click));
    connect(BitBtn4, &BitBtn::clicked, this, ErrorBox::slot(this, &TFormSearch::BitBtn4Click));
    connect(BitBtn5, &BitBtn::clicked, this, ErrorBox::slot(this, &TFormSearch::BitBtn5Click));

    Label1 = new QLabel(HelpLine, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setLayoutDirection(Qt::RightToLeft);
    Label1->setFont(Look::pixelFont(QStringLiteral("Traffic"), 16, true));
    Label1->setGeometry(392, 88, 394, 29);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setLayoutDirection(Qt::RightToLeft);
    DBGrid1->setReadOnly(true);
    DBGrid1->setFont(Look::pixelFont(QStringLiteral("Mitra"), 15, true));
    DBGrid1->horizontalHeader()->setFont(Look::pixelFont(QStringLiteral("MS Sans Serif"), 11, false));
    DBGrid1->setGeometry(0, 120, 784, 297);
    const QFont columnTitleFont = Look::pixelFont(QStringLiteral("Nazanin"), 13, true);
    auto column = [&](const QString& field, const QString& title, int width, bool centred) {
        DBGridColumn column(field, title, width);
        column.titleFont = columnTitleFont;
        if (centred) {
            column.alignment = Qt::AlignCenter;
            column.titleAlignment = Qt::AlignCenter;
        }
        return column;
    };
    DBGridColumn rowColumn(QStringLiteral("Row"), RowTitle, 37);
    DBGrid1->setColumns({rowColumn, column(QStringLiteral("Code"), GroupCodeTitle, 42, false),
                         column(QStringLiteral("Phone.Name"), NameTitle, 269, false),
                         column(QStringLiteral("Home"), HomeTitle, 122, true),
                         column(QStringLiteral("Company"), CompanyTitle, 137, true),
                         column(QStringLiteral("Fax"), FaxTitle, 150, true)});
    DBGrid1->installEventFilter(this);
    NumberMenu::attach(DBGrid1);
    QHeaderView* titles = DBGrid1->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSortIndicatorShown(true);
    titles->setSortIndicator(-1, Qt::AscendingOrder);
    connect(titles, &QHeaderView::sectionClicked, this,
            [this](int column) { ErrorBox::run([this, column] { sortByColumn(column); }); });
    m_emptyNote = new QLabel(NothingFound, DBGrid1->viewport());
    m_emptyNote->setObjectName(QStringLiteral("EmptyNote"));
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyNote->hide();
    // Beside the help line: the rows shown stay readable while the note is up.
    m_updatingNote = new QLabel(BringingUpToDate, this);
    m_updatingNote->setObjectName(QStringLiteral("UpdatingNote"));
    m_updatingNote->setLayoutDirection(Qt::RightToLeft);
    m_updatingNote->setAlignment(Qt::AlignCenter);
    m_updatingNote->setFont(Look::pixelFont(QStringLiteral("Tahoma"), 13, true));
    m_updatingNote->setGeometry(8, 88, 376, 29);
    m_updatingNote->hide();
    for (QueryDataset* result : {DM->QuerySearch, DM->ADOQuery2})
        connect(result, &QueryDataset::refreshingChanged, this, &TFormSearch::showNotes);
    for (DataSource* source : {DM->DataSourceSearch, DM->DataSource1}) {
        const auto reset = [this, source] {
            if (source == DBGrid1->dataSource())
                shownResultReset();
        };
        connect(source, &DataSource::snapshotReset, this, reset);
        connect(source, &DataSource::dataSetChanged, this, reset);
    }

    ContactDetailArea::build(
        this, 424, Look::pixelFont(QStringLiteral("Traffic"), 13, true),
        Look::pixelFont(QStringLiteral("Tahoma"), 16, false),
        {&Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9},
        {&DBText1, &DBText2, &DBText3, &DBText4, &DBText5, &DBText6, &DBText7, &DBText8});
    m_detailTexts = {DBText1, DBText2, DBText3, DBText4, DBText5, DBText6, DBText7, DBText8};
    // The details describe the contact the grid highlights, whichever result it shows.
    showGroupResult();

    setTabOrder(ESearch, DBGrid1);
    setTabOrder(DBGrid1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);
    setTabOrder(BitBtn4, BitBtn5);
    setTabOrder(BitBtn5, EditSearchCode);
    ESearch->setFocus();

    centreOnScreen();
}

bool TFormSearch::eventFilter(QObject* watched, QEvent* event)
{
    // No key is used up here: each goes on to the control afterwards, unless its handler
    // ends in an error.
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::KeyPress) {
        const bool handled = ErrorBox::run([this, watched, event] {
            if (event->type() == QEvent::KeyRelease) {
                if (watched == ESearch)
                    ESearchKeyUp();
                else if (watched == EditSearchCode)
                    EditSearchCodeKeyUp();
            } else if (watched == DBGrid1) {
                auto* key = static_cast<QKeyEvent*>(event);
                DBGrid1KeyDown(key);
                DBGrid1KeyPress(key);
            }
        });
        if (!handled)
            return true;
    }
    return Form::eventFilter(watched, event);
}

void TFormSearch::FormShortCut(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape)
        BitBtn1Click();
    // An edit with typing to take back keeps Ctrl+Z for that.
    const auto* edit = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
    if (DeletionUndo::isUndoKey(key) && !(edit && edit->isUndoAvailable()))
        DeletionUndo::run();
}

void TFormSearch::ESearchKeyUp()
{
    showNameResult();
    showNameQuery(SearchQuery::byName(ESearch->text()));
}

void TFormSearch::EditSearchCodeKeyUp()
{
    // Every member with its group, never read yet, is not what the grid is to show: the
    // typed query's answer is. Shown first, it would be read on the window's thread.
    if (DM->ADOQuery2->rowsDeferred())
        DM->ADOQuery2->Close();
    showGroupResult();
    m_groupQuery = SearchQuery::byGroupName(EditSearchCode->text());
    setQuery(*DM->ADOQuery2, *m_groupQuery);
    DM->ADOQuery2->refresh();
}

void TFormSearch::BitBtn3Click()
{
    showAllContacts(SearchQuery::allByName());
}

void TFormSearch::BitBtn4Click()
{
    showAllContacts(SearchQuery::allByRow());
}

void TFormSearch::showAllContacts(const SearchQuery& query)
{
    // The list asked for is the one to see, also when the grid showed the group-search result.
    showNameResult();
    showNameQuery(query);
}

void TFormSearch::setQuery(QueryDataset& result, const SearchQuery& query)
{
    // Run again by another window, the statement is answered from the contacts in
    // memory as well, while they are current; while they are being read again, once
    // they are read.
    result.setStatement(
        query.statement(), [contacts = m_contacts, query] { return contacts->answer(query); },
        [contacts = m_contacts] { return contacts->isReading(); });
}

void TFormSearch::showNameQuery(const SearchQuery& query)
{
    QueryDataset* contacts = DM->QuerySearch;
    setQuery(*contacts, query);
    SearchStatementFirstLine = contacts->SQL.lines().first();
    // Right after a change to the file the contacts are being read again: the result
    // comes as soon as they are, so that no key waits for the file to be sorted; a
    // newer key's query takes the place of this one meanwhile.
    contacts->refresh();
}

void TFormSearch::contactsRead()
{
    // Answered from the contacts just read or, should the file have changed again or
    // the reading failed, by the statement itself on a thread of its own.
    DM->QuerySearch->answerMayHaveCome();
    DM->ADOQuery2->answerMayHaveCome();
}

void TFormSearch::showNameResult()
{
    DBGrid1->setColumnField(1, QStringLiteral("Code"));
    DBGrid1->setColumnField(2, QStringLiteral("Name"));
    bindDisplay(DM->DataSourceSearch);
}

void TFormSearch::showGroupResult()
{
    DBGrid1->setColumnField(1, QStringLiteral("Code"));
    DBGrid1->setColumnField(2, QStringLiteral("Phone.Name"));
    bindDisplay(DM->DataSource1);
}

void TFormSearch::bindDisplay(DataSource* source)
{
    DBGrid1->setDataSource(source);
    for (DBText* text : m_detailTexts)
        text->setDataSource(source);
    shownResultReset();
}

void TFormSearch::forgetSortedColumn()
{
    m_sortedColumn = -1;
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void TFormSearch::sortByColumn(int column)
{
    Dataset& contacts = shownContacts();
    const bool sortable = contacts.Active() && contacts.state() == Dataset::State::Browse && column >= 0 &&
                          column < DBGrid1->model()->columnCount();
    if (!sortable || shownResult().isRefreshing()) {
        // The title's own click turned its arrow: it shows the order as it stays.
        DBGrid1->horizontalHeader()->setSortIndicator(m_sortedColumn, m_sortOrder);
        return;
    }
    const Qt::SortOrder order = column == m_sortedColumn && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    const QVariant currentRow =
        contacts.RecNo() >= 0 ? contacts.FieldByName(QStringLiteral("Row")).Value() : QVariant();
    const Field& field = contacts.FieldByName(DBGrid1->column(column).fieldName);
    // Names: the contacts in memory know each one's place in Persian order already,
    // which spares comparing the letters of a hundred thousand names.
    const std::optional<std::vector<int>> namePlaces = DBGrid1->column(column).fieldName == shownNameField()
                                                           ? m_contacts->namePlaces(contacts.snapshot())
                                                           : std::nullopt;
    Dataset::KnownRows sorted = ColumnOrder::reordered(
        contacts, namePlaces ? ColumnOrder::byPlace(*namePlaces, order)
                             : ColumnOrder::positions(contacts.snapshot(), field.column(),
                                                      ColumnOrder::kindOf(field), order));
    // The result opens again with the same rows in the new order; its statement is
    // kept, so a change made from this window lists the contacts in their own order again.
    QueryDataset& result = shownResult();
    {
        QScopedValueRollback<bool> sorting(m_sorting, true);
        result.Close();
        result.openAnswered(std::move(sorted));
        if (!currentRow.isNull())
            result.Locate(QStringLiteral("Row"), {currentRow}, 0);
    }
    m_sortedColumn = column;
    m_sortOrder = order;
    DBGrid1->horizontalHeader()->setSortIndicator(column, order);
}

void TFormSearch::shownResultReset()
{
    if (!m_sorting)
        forgetSortedColumn();
    showNotes();
}

void TFormSearch::showNotes()
{
    const QueryDataset& shown = shownResult();
    // While the rows are brought up to date, an empty grid is no answer yet.
    const bool refreshing = shown.isRefreshing();
    const bool empty = !refreshing && shown.Active() && shown.displayRowCount() == 0;
    m_emptyNote->setGeometry(DBGrid1->viewport()->rect());
    m_emptyNote->setVisible(empty);
    m_updatingNote->setVisible(refreshing);
}

bool TFormSearch::showsGroupResult() const
{
    return DBGrid1->dataSource() == DM->DataSource1;
}

QueryDataset& TFormSearch::shownResult() const
{
    return showsGroupResult() ? *DM->ADOQuery2 : *DM->QuerySearch;
}

Dataset& TFormSearch::shownContacts() const
{
    return *DBGrid1->dataSource()->DataSet();
}

QString TFormSearch::shownNameField() const
{
    return showsGroupResult() ? QStringLiteral("Phone.Name") : QStringLiteral("Name");
}

void TFormSearch::DBGrid1KeyPress(QKeyEvent* key)
{
    if (WindowKit::isEnterKey(key))
        openShownContact(false);
}

void TFormSearch::DBGrid1KeyDown(QKeyEvent* key)
{
    // Delete with or without Shift, Ctrl or Alt.
    if (key->key() == Qt::Key_Delete)
        openShownContact(true);
}

void TFormSearch::openShownContact(bool forDeletion)
{
    FSabt->ShowModalForContact(shownContacts(), shownNameField(),
                               forDeletion ? TFSabt::ListAction::Delete : TFSabt::ListAction::Edit);
    // The entry window runs only the name-search result again after a change; the
    // group-search result must not go on showing a changed or deleted contact either.
    if (showsGroupResult())
        DM->ADOQuery2->refresh();
}

void TFormSearch::BitBtn2Click()
{
    Report->fillSlotsFromSearchResult(shownContacts(), shownNameField());
    Report->Preview();
}

void TFormSearch::BitBtn5Click()
{
    if (!showsGroupResult()) {
        RepList->Preview();
        return;
    }
    // The list report reads the name-search result. For the preview it gets the contacts
    // the grid shows, in the grid's order; then it gets back its own statement, which the
    // main window's search command runs again.
    QueryDataset* list = DM->QuerySearch;
    const QStringList ownStatement = list->SQL.lines();
    const bool wasOpen = list->Active();
    auto runStatement = [list](const QStringList& lines, bool open) {
        list->Close();
        list->SQL.Clear();
        for (const QString& line : lines)
            list->SQL.Add(line);
        if (open)
            list->Open();
    };
    try {
        // Before any group was typed, the group-search result holds the data module's own statement.
        runStatement(m_groupQuery ? m_groupQuery->asContacts().statement()
                                  : SearchStatements::asContacts(DM->ADOQuery2->SQL.lines()),
                     true);
        RepList->Preview();
    } catch (...) {
        runStatement(ownStatement, wasOpen);
        throw;
    }
    runStatement(ownStatement, wasOpen);
}

void TFormSearch::FormShow()
{
    // The contacts are read in the background while the user starts typing.
    m_contacts->prepare();
}

// Closed from the title bar or the taskbar, the window is left as with its back
// button, so that the program does not end behind the hidden main window.
void TFormSearch::FormCloseRequest()
{
    BitBtn1Click();
}

void TFormSearch::BitBtn1Click()
{
    Close();
    FormMain->Show();
}
