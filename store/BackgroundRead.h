#pragma once

#include "store/Dataset.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// Steps one statement on a thread of its own, with a connection of its own to the
// same store, so that the thread that asked for it (the window's) goes on meanwhile.
// Its rows, or the store's reason for giving none, reach the asking thread with
// finished().
class BackgroundRead : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        // The store, as Connection::path names it.
        QString location;
        QString sql;
        // The values of the statement's parameters, by position.
        std::vector<QVariant> parameters;
        bool firstColumnIsRowId = false;
    };

    explicit BackgroundRead(Request request, QObject* parent = nullptr);
    // Waits for the statement's thread to end.
    ~BackgroundRead() override;

    // After finished(): the rows with their shape, or nothing and the reason in error().
    std::optional<Dataset::KnownRows> takeRows() { return std::exchange(m_rows, std::nullopt); }
    const QString& error() const { return m_error; }

signals:
    void finished();

private:
    struct Outcome
    {
        std::optional<Dataset::KnownRows> rows;
        QString error;
    };
    static Outcome read(const Request& request);

    std::optional<Dataset::KnownRows> m_rows;
    QString m_error;
    std::thread m_thread;
};
