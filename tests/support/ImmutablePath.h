#pragma once

#include <QProcess>
#include <QString>

// A file or folder that not even the superuser, who ignores permissions, may
// change while this lives: its immutable attribute set, where the file system
// has one (`set` tells).
struct ImmutablePath
{
    explicit ImmutablePath(const QString& path) : path(path)
    {
        set = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    ~ImmutablePath() { release(); }
    ImmutablePath(const ImmutablePath&) = delete;
    ImmutablePath& operator=(const ImmutablePath&) = delete;

    void release()
    {
        if (set)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        set = false;
    }

    QString path;
    bool set = false;
};
