#pragma once

#include "widgets/DBGridModel.h"

class Dataset;

#include <QTableView>
#include <functional>

// A grid over the dataset of a data source. The grid's current row is the
// dataset's current row, both ways. Unless read-only, cells are edited in
// place (posted when the row is left), Insert or Down on the last row adds a
// row, Escape gives up the row's changes and Ctrl+Delete deletes the current
// row after a confirmation. Ctrl+C copies the current cell as its plain text.
class DBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DBGrid(QWidget* parent = nullptr);

    // Binding the source already bound changes nothing.
    void setDataSource(DataSource* source);
    // Binds by the data source's name; the binding takes effect as soon as a
    // data source of that name exists.
    void setDataSourceName(const QString& name);
    DataSource* dataSource() const { return m_model.dataSource(); }
    void setColumns(const QList<DBGridColumn>& columns);
    DBGridColumn& column(int index) { return m_model.columns()[index]; }
    // Makes column index show another field, keeping its title and look; the field
    // it already shows changes nothing.
    void setColumnField(int index, const QString& fieldName);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_model.isReadOnly(); }
    // Hands what an open cell editor holds to the row, as leaving the cell does.
    void commitOpenEditor();
    // What Ctrl+Delete does to the current row once confirmed; Dataset::Delete unless
    // the window keeps deleted rows to bring them back.
    void setRowDeleter(const std::function<void(Dataset&)>& deleter) { m_deleter = deleter; }

protected:
    void reset() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // Reads the rows of a dataset deferred until the grid showing it is shown.
    void readShownRows();
    // Acts on the keys that add, give up or delete a row of an editable grid; true
    // when event was one of them.
    bool editRows(const QKeyEvent* event);
    void followDataset();
    void applyColumnWidths();
    Dataset* dataset() const;

    DBGridModel m_model;
    bool m_syncing = false;
    std::function<void(Dataset&)> m_deleter;
};
