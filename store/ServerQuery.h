#pragma once

#include "store/StatementBackend.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

struct pg_conn;
struct pg_result;

// One statement on a PostgreSQL server, as Statement runs it: the program's
// parameters (? and :name) become $1, $2...; the rows are fetched whole on the
// first step and handed out one by one. Failures throw DatabaseError with the
// server's text.
class ServerQuery : public StatementBackend
{
public:
    ServerQuery(pg_conn* server, const QString& sql);
    ~ServerQuery() override;
    ServerQuery(const ServerQuery&) = delete;
    ServerQuery& operator=(const ServerQuery&) = delete;

    void bind(int index, const QVariant& value) override;
    bool step() override;
    void reset() override;

    int columnCount() const override;
    QVariant value(int column) const override;
    // The server's text form of the value (true and false as t and f).
    QByteArrayView utf8(int column) const override;
    bool isNull(int column) const;
    QString columnName(int column) const override;
    QString originTable(int column) const override;
    QString originColumn(int column) const override;
    QString declaredType(int column) const override;
    bool isRowIdentity(int column) const override;
    int parameterCount() const override { return int(m_parameterNames.size()); }
    QString parameterName(int index) const override { return m_parameterNames.value(index - 1); }
    // What the server said of a failed result: its message alone, without the
    // severity and position lines of its full report.
    static QString reasonOf(const pg_result* result);

    // Rows the statement changed, once it has run.
    int changes() const override { return m_changes; }

private:
    struct Origin
    {
        QString table;
        QString column;
        QString type;
        bool identity = false;
    };
    void run();
    void commit();
    QString withMissingRight(const QString& reason) const;
    // The statement's columns are described before it runs, from the server's
    // own description of the prepared statement.
    pg_result* description() const;
    const Origin& origin(int column) const;
    void readOrigins() const;
    [[noreturn]] void fail(const QString& reason) const;

    pg_conn* m_server;
    QByteArray m_name;
    QString m_sql;
    QStringList m_parameterNames;
    QList<std::optional<QByteArray>> m_values;
    pg_result* m_result = nullptr;
    mutable pg_result* m_description = nullptr;
    mutable QHash<int, Origin> m_origins;
    int m_row = -1;
    int m_changes = 0;
    bool m_changesRows = false;
};
