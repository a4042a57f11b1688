#pragma once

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
class ServerQuery
{
public:
    ServerQuery(pg_conn* server, const QString& sql);
    ~ServerQuery();
    ServerQuery(const ServerQuery&) = delete;
    ServerQuery& operator=(const ServerQuery&) = delete;

    void bind(int index, const QVariant& value);
    bool step();
    void reset();

    int columnCount() const;
    QVariant value(int column) const;
    bool isNull(int column) const;
    QString columnName(int column) const;
    QString originTable(int column) const;
    QString originColumn(int column) const;
    QString declaredType(int column) const;
    bool isRowIdentity(int column) const;
    int parameterCount() const { return int(m_parameterNames.size()); }
    QString parameterName(int index) const { return m_parameterNames.value(index - 1); }
    // What the server said of a failed result: its message alone, without the
    // severity and position lines of its full report.
    static QString reasonOf(const pg_result* result);

    // Rows the statement changed, once it has run.
    int changes() const { return m_changes; }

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
