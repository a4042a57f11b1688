#include "widgets/DBGridModel.h"

#include "store/BidiText.h"
#include "store/DataSource.h"
#include "store/Dataset.h"
#include "store/UserText.h"
#include "widgets/DeferredError.h"

#include <QMimeData>
#include <map>

DBGridModel::DBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DBGridModel::setDataSource(DataSource* source)
{
    // Binding again to the same source changes nothing. Null always goes through: a
    // source that is gone has left m_source null, and the view is still to be emptied.
    if (source && source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::snapshotReset, this, &DBGridModel::reset);
        connect(source, &DataSource::dataSetChanged, this, &DBGridModel::reset);
        connect(source, &DataSource::currentChanged, this, [this] {
            if (rowCount() > 0)
                emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
        });
        connect(source, &DataSource::rowChanged, this, [this](int row) {
            if (row >= 0 && row < rowCount())
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    reset();
}

void DBGridModel::setColumns(const QList<DBGridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void DBGridModel::setColumnField(int index, const QString& fieldName)
{
    if (m_columns[index].fieldName == fieldName)
        return;
    m_columns[index].fieldName = fieldName;
    reset();
}

void DBGridModel::reset()
{
    beginResetModel();
    endResetModel();
}

Field* DBGridModel::fieldOf(int column) const
{
    Dataset* dataset = m_source ? m_source->DataSet() : nullptr;
    if (!dataset || column < 0 || column >= m_columns.size())
        return nullptr;
    return dataset->FindField(m_columns[column].fieldName);
}

int DBGridModel::rowCount(const QModelIndex& parent) const
{
    Dataset* dataset = m_source ? m_source->DataSet() : nullptr;
    if (parent.isValid() || !dataset || !dataset->Active())
        return 0;
    return dataset->displayRowCount();
}

int DBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const DBGridColumn& column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const Field* field = fieldOf(index.column());
        if (!field)
            return {};
        const QVariant value = m_source->DataSet()->displayValue(index.row(), *field);
        const QString text = value.isNull() ? QString() : value.toString();
        // A number the store keeps as a number (a row, a group code) is written out here,
        // in the digits of a Persian window; the editor gets the same and reads any digits
        // back. Texts stay as typed.
        if (field->dataType() == Field::DataType::Integer && UserText::persian())
            return UserText::persianDigits(text);
        // Only what is shown carries the marks that keep a number's typed order; the
        // editor gets, and writes back, the stored text.
        return role == Qt::DisplayRole && field->readsLeftToRight() ? BidiText::leftToRight(text) : text;
    }
    case Qt::AccessibleTextRole:
        return plainText(index);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    case Qt::FontRole:
        return column.font ? QVariant(*column.font) : QVariant();
    case Qt::BackgroundRole:
        return column.color ? QVariant(*column.color) : QVariant();
    case Qt::ForegroundRole:
        return column.textColor ? QVariant(*column.textColor) : QVariant();
    default:
        return {};
    }
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row indicator: a mark beside the current row only.
        if (role != Qt::DisplayRole)
            return {};
        const Dataset* dataset = m_source ? m_source->DataSet() : nullptr;
        return dataset && dataset->RecNo() == section ? QStringLiteral("▶") : QString();
    }
    if (section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const DBGridColumn& column = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return column.title;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.titleAlignment);
    case Qt::FontRole:
        return column.titleFont ? QVariant(*column.titleFont) : QVariant();
    default:
        return {};
    }
}

QString DBGridModel::plainText(const QModelIndex& index) const
{
    return data(index, Qt::EditRole).toString();
}

QStringList DBGridModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* DBGridModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // The view hands the cells in the order they were selected: put them back in the grid's.
    std::map<int, std::map<int, QString>> rows;
    for (const QModelIndex& index : indexes)
        rows[index.row()][index.column()] = plainText(index);
    QStringList lines;
    for (const auto& [row, cells] : rows) {
        QStringList texts;
        for (const auto& [column, text] : cells)
            texts.append(text);
        lines.append(texts.join(u'\t'));
    }
    auto* mime = new QMimeData;
    mime->setText(lines.join(u'\n'));
    return mime;
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    const Field* field = fieldOf(index.column());
    if (!m_readOnly && field && !field->isReadOnly() && !m_columns[index.column()].readOnly &&
        m_source->DataSet()->canModify())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Dataset* dataset = m_source->DataSet();
    const Field* field = fieldOf(index.column());
    if (data(index, Qt::EditRole) == value)
        return false;
    try {
        dataset->setRecNo(index.row());
        if (dataset->state() == Dataset::State::Browse)
            dataset->Edit();
        dataset->setFieldValues(field->FieldName(), value);
    } catch (...) {
        // The refused value is given up; the row keeps what else was typed.
        if (dataset->state() == Dataset::State::Edit && !dataset->isModified())
            dataset->Cancel();
        reportWhenIdle(std::current_exception());
        return false;
    }
    return true;
}
