/*
 * Keeps two process-wide tables in function-local statics: data sources by name, and bindings
 * asked for before their source existed. add settles the waiting bindings for the new name and
 * keeps the others waiting. The name table holds QPointers, so an entry for a destroyed source
 * reads as null.
 */
#include "store/DataSourceRegistry.h"

#include "store/DataSource.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace {

struct PendingBinding
{
    QString name;
    QPointer<QObject> receiver;
    std::function<void(DataSource*)> bind;
};

QHash<QString, QPointer<DataSource>>& sources()
{
    static QHash<QString, QPointer<DataSource>> map;
    return map;
}

QList<PendingBinding>& pending()
{
    static QList<PendingBinding> list;
    return list;
}

} // namespace

void DataSourceRegistry::add(DataSource* source)
{
    // A second source with the same name replaces the first in the table.
    sources().insert(source->objectName(), source);
    QList<PendingBinding> waiting;
    // The list is swapped out first, so a bind that itself calls whenAvailable appends to a fresh
    // list instead of the one being walked.
    pending().swap(waiting);
    for (PendingBinding& binding : waiting) {
        // A binding whose receiver is already destroyed is dropped here, never called.
        if (!binding.receiver)
            continue;
        if (binding.name == source->objectName())
            binding.bind(source);
        else
            pending().append(std::move(binding));
    }
}

DataSource* DataSourceRegistry::find(const QString& name)
{
    return sources().value(name);
}

void DataSourceRegistry::whenAvailable(const QString& name, QObject* receiver,
                                       std::function<void(DataSource*)> bind)
{
    if (DataSource* source = find(name))
        bind(source);
    else
        pending().append({name, receiver, std::move(bind)});
}
