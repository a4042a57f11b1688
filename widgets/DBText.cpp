#include "widgets/DBText.h"

#include "store/BidiText.h"
#include "store/DataSource.h"
#include "store/DataSourceRegistry.h"
#include "store/Dataset.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace {

// The text if it fits the width, else its longest start that fits with "…" after it.
// Qt finds where to cut; in a face without the "…" it writes "...", and its measure
// is not always that of the shaped text, so the start is shortened until it fits.
QString fitting(const QString& whole, const QFontMetrics& metrics, int width)
{
    const QString cut = metrics.elidedText(whole, Qt::ElideRight, width);
    if (cut == whole)
        return whole;
    const QString ellipsis(QChar(0x2026));
    qsizetype length = cut.size();
    while (length > 0 && !whole.startsWith(cut.left(length)))
        --length;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, whole);
    characters.setPosition(length);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    while (characters.position() > 0 &&
           metrics.horizontalAdvance(whole.left(characters.position()) + ellipsis) > width)
        characters.toPreviousBoundary();
    return characters.position() > 0 ? whole.left(characters.position()) + ellipsis : ellipsis;
}

} // namespace

DBText::DBText(QWidget* parent) : QLabel(parent) {}

void DBText::setDataSource(DataSource* source)
{
    if (source && source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::currentChanged, this, &DBText::refresh);
        connect(source, &DataSource::snapshotReset, this, &DBText::refresh);
        connect(source, &DataSource::dataSetChanged, this, &DBText::refresh);
        connect(source, &DataSource::rowChanged, this, &DBText::refresh);
    }
    refresh();
}

void DBText::setDataSourceName(const QString& name)
{
    DataSourceRegistry::whenAvailable(name, this, [this](DataSource* source) { setDataSource(source); });
}

void DBText::setDataField(const QString& fieldName)
{
    if (fieldName == m_fieldName)
        return;
    m_fieldName = fieldName;
    refresh();
}

void DBText::refresh()
{
    Dataset* dataset = m_source ? m_source->DataSet() : nullptr;
    // Rows deferred are read when a grid shows them; until then there is no current row.
    const Field* field =
        dataset && dataset->Active() && !dataset->rowsDeferred() ? dataset->FindField(m_fieldName) : nullptr;
    m_whole = field ? field->AsString() : QString();
    m_readsLeftToRight = field && field->readsLeftToRight();
    showFitting();
}

void DBText::showFitting()
{
    // Cut where the label ends, not mid-word without a sign: the reader sees that more follows.
    const QString shown = fitting(m_whole, fontMetrics(), contentsRect().width());
    setText(m_readsLeftToRight ? BidiText::leftToRight(shown) : shown);
    setToolTip(shown == m_whole ? QString() : m_whole);
}

void DBText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showFitting();
}

void DBText::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        showFitting();
}
