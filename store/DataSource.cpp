/*
 * Registers each data source under its name when it is made, and re-emits the four change signals
 * of whichever dataset it currently points at.
 */
#include "store/DataSource.h"

#include "store/DataSourceRegistry.h"
#include "store/Dataset.h"

DataSource::DataSource(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
    DataSourceRegistry::add(this);
}

void DataSource::setDataSet(Dataset* dataset)
{
    if (m_dataset == dataset)
        return;
    // Cuts every connection from the old dataset to this source, so that dataset's changes stop
    // reaching the controls bound here.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::snapshotReset, this, &DataSource::snapshotReset);
        connect(dataset, &Dataset::rowChanged, this, &DataSource::rowChanged);
        connect(dataset, &Dataset::currentChanged, this, &DataSource::currentChanged);
        connect(dataset, &Dataset::stateChanged, this, &DataSource::stateChanged);
    }
    // Emitted only on a real change; setting the same dataset again returns before this.
    emit dataSetChanged();
}
