#pragma once

#include "store/StoreBackend.h"

// An SQLite database file, open for Connection. Text comparison on it follows
// Persian rules (PersianText).
class FileStore : public StoreBackend
{
public:
    // Opens the existing file at `path`; throws DatabaseError.
    FileStore(const QString& path, bool readOnly);
    ~FileStore() override;
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    // Makes the empty file at `path` a database of `statements`; throws DatabaseError
    // with the file's own text.
    static void create(const QString& path, const QStringList& statements);

    bool isServer() const override { return false; }
    std::unique_ptr<StatementBackend> prepare(const QString& sql) const override;
    void execute(const QString& sql) override;
    void beginWriting() override;
    bool inTransaction() const override;
    qint64 lastInsertedRow() const override;
    qint64 totalChanges() const override;
    QString path() const override;
    QByteArray changeStamp() const override;
    bool lost() const override { return false; }
    void backUpInto(const QString& file) override;
    void restoreFrom(const QString& file) override;
    QStringList integrityCheck() override;
    sqlite3* fileHandle() const override { return m_db; }

private:
    sqlite3* m_db = nullptr;
};
