#include "widgets/DBGrid.h"

#include "store/DataSource.h"
#include "store/DataSourceRegistry.h"
#include "store/Dataset.h"
#include "widgets/DeferredError.h"
#include "widgets/ErrorBox.h"
#include "widgets/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStyle>

namespace {
const char* const DeleteRecordQuestion = "Delete record?";
}

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row indicator's column keeps the width of its mark: measured from its texts
    // alone, it would shrink to nothing whenever the rows are laid out before the
    // current row is marked, as after a sort that finds the current contact again.
    const int markMargin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    verticalHeader()->setMinimumWidth(verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("▶")) +
                                      4 * markMargin);
    // Titles keep their look when whole rows are selected.
    horizontalHeader()->setHighlightSections(false);
    // Columns keep the widths they are given: Qt's least width is the font's widest
    // glyph, which in a Persian face is a ligature many letters wide.
    horizontalHeader()->setMinimumSectionSize(1);
    // Cells can be dragged out to other programs, as their plain text.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

Dataset* DBGrid::dataset() const
{
    DataSource* source = m_model.dataSource();
    return source ? source->DataSet() : nullptr;
}

void DBGrid::setDataSource(DataSource* source)
{
    // Binding again to the same source keeps the rows, the current row and the selection.
    if (source && source == m_model.dataSource())
        return;
    if (m_model.dataSource())
        disconnect(m_model.dataSource(), nullptr, this, nullptr);
    m_model.setDataSource(source);
    if (source)
        connect(source, &DataSource::currentChanged, this, &DBGrid::followDataset);
    followDataset();
    readShownRows();
}

void DBGrid::readShownRows()
{
    // Being shown is the first use of a dataset whose rows were deferred.
    Dataset* data = dataset();
    // Called from the show event as well: a store's error ends in the error box there too.
    if (isVisible() && data && data->rowsDeferred())
        ErrorBox::run([data] { data->readDeferredRowsSoon(); });
}

void DBGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    readShownRows();
}

void DBGrid::setDataSourceName(const QString& name)
{
    DataSourceRegistry::whenAvailable(name, this, [this](DataSource* source) { setDataSource(source); });
}

void DBGrid::setColumns(const QList<DBGridColumn>& columns)
{
    m_model.setColumns(columns);
    applyColumnWidths();
    followDataset();
}

void DBGrid::setColumnField(int index, const QString& fieldName)
{
    m_model.setColumnField(index, fieldName);
}

void DBGrid::applyColumnWidths()
{
    for (int c = 0; c < m_model.columns().size(); ++c)
        setColumnWidth(c, m_model.columns()[c].width);
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_model.setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

void DBGrid::reset()
{
    QTableView::reset();
    followDataset();
}

void DBGrid::followDataset()
{
    if (m_syncing)
        return;
    QScopedValueRollback<bool> guard(m_syncing, true);
    Dataset* data = dataset();
    const int row = data && data->Active() && !data->rowsDeferred() ? data->RecNo() : -1;
    if (row < 0 || row >= m_model.rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const int column = std::max(currentIndex().column(), 0);
    const QModelIndex target = m_model.index(row, std::min(column, m_model.columnCount() - 1));
    // Not selectRow(): it picks the column under the view's edge, which is
    // none when the columns do not fill a right-to-left view.
    selectionModel()->setCurrentIndex(target,
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    Dataset* data = dataset();
    if (!data || !data->Active() || current.row() == data->RecNo())
        return;
    std::exception_ptr error;
    {
        QScopedValueRollback<bool> guard(m_syncing, true);
        try {
            data->setRecNo(current.row());
        } catch (...) {
            // The row could not be left (its changes did not post): stay on it.
            error = std::current_exception();
        }
    }
    // Leaving a new row posts it, which resets the model under the view; the
    // view's current row is the dataset's again, not none.
    followDataset();
    if (error)
        reportWhenIdle(error);
}

void DBGrid::hideEvent(QHideEvent* event)
{
    QTableView::hideEvent(event);
    // Changes typed into a row are kept when its window closes, not lost
    // with the pending row later; a row the store refuses is given up, or
    // the next use of the dataset would meet the refusal again.
    Dataset* data = dataset();
    if (isReadOnly() || !data || !data->Active() || data->state() == Dataset::State::Browse)
        return;
    try {
        if (data->isModified())
            data->Post();
        else
            data->Cancel();
    } catch (...) {
        data->Cancel();
        reportWhenIdle(std::current_exception());
    }
}

void DBGrid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // Qt's own copy would take the shown text, with the marks that keep a number's order.
    if (event->matches(QKeySequence::Copy) && state() != QAbstractItemView::EditingState) {
        if (currentIndex().isValid())
            QGuiApplication::clipboard()->setText(m_model.plainText(currentIndex()));
        event->accept();
        return;
    }
    bool rowKey = false;
    // A row the store refuses ends the key in the error box.
    if (!ErrorBox::run([&] { rowKey = editRows(event); }) || rowKey)
        return;
    QTableView::keyPressEvent(event);
}

bool DBGrid::editRows(const QKeyEvent* event)
{
    Dataset* data = dataset();
    const bool editable = data && data->Active() && !isReadOnly() && data->canModify();
    if (!editable || state() == QAbstractItemView::EditingState)
        return false;
    const bool lastRow = data->RecNo() >= data->displayRowCount() - 1;
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        data->Append();
        return true;
    }
    if (event->key() == Qt::Key_Down && lastRow && data->state() != Dataset::State::Insert) {
        data->Append();
        return true;
    }
    if (event->key() == Qt::Key_Escape && data->state() != Dataset::State::Browse) {
        data->Cancel();
        return true;
    }
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        if (data->displayRowCount() > 0 &&
            MessageBox::confirmOkCancel(QString::fromLatin1(DeleteRecordQuestion)) == QMessageBox::Ok) {
            if (m_deleter)
                m_deleter(*data);
            else
                data->Delete();
        }
        return true;
    }
    return false;
}
