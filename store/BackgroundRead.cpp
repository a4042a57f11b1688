/*
 * Runs one statement read-only on a worker thread with a connection of its own. A queued call then
 * hands the rows, or the store's error text, back to the object's thread and emits finished(). The
 * destructor joins the worker, so it waits for the read to end.
 */
#include "store/BackgroundRead.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"

#include <QMetaObject>

BackgroundRead::BackgroundRead(Request request, QObject* parent) : QObject(parent)
{
    m_thread = std::thread([this, request = std::move(request)] {
        auto outcome = std::make_shared<Outcome>(read(request));
        // Queued, so the members are set and finished() is emitted on the object's own thread, not
        // on the worker.
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                m_rows = std::move(outcome->rows);
                m_error = outcome->error;
                emit finished();
            },
            Qt::QueuedConnection);
    });
}

BackgroundRead::~BackgroundRead()
{
    if (m_thread.joinable())
        m_thread.join();
}

BackgroundRead::Outcome BackgroundRead::read(const Request& request)
{
    Outcome outcome;
    try {
        Connection db;
        db.open(request.location, Connection::Access::ReadOnly);
        Statement statement(db, request.sql);
        for (size_t i = 0; i < request.parameters.size(); ++i)
            statement.bind(int(i) + 1, request.parameters[i]);
        Dataset::Shape shape = Dataset::shapeOf(statement, request.firstColumnIsRowId);
        // When the first column is the row id, it becomes each row's identity and the copied
        // columns start at column 1.
        const int first = request.firstColumnIsRowId ? 1 : 0;
        Snapshot rows(int(shape.columns.size()));
        while (statement.step())
            rows.appendFromStatement(statement, first, request.firstColumnIsRowId ? statement.integer(0) : 0);
        outcome.rows = Dataset::KnownRows{std::move(rows), std::move(shape)};
    } catch (const DatabaseError& error) {
        outcome.error = error.text();
    }
    return outcome;
}
