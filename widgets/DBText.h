#pragma once

#include "store/DataSource.h"

#include <QLabel>
#include <QPointer>

// A label that shows one field of the current row of a data source's
// dataset, and nothing when there is no current row. A text too long for the
// label ends with "…" where it is cut, and the whole of it is the tooltip.
class DBText : public QLabel
{
    Q_OBJECT

public:
    explicit DBText(QWidget* parent = nullptr);

    // Binding the source or the field already bound changes nothing.
    void setDataSource(DataSource* source);
    void setDataSourceName(const QString& name);
    DataSource* dataSource() const { return m_source; }
    void setDataField(const QString& fieldName);
    QString dataField() const { return m_fieldName; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // Shows what of the field's text the label's width holds.
    void showFitting();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    QString m_whole;
    bool m_readsLeftToRight = false;
};
