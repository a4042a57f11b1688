#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class ProblemList;
class QIODevice;

// The encoding of a text file another program wrote, as its bytes show it:
// UTF-16 with or without its byte-order mark, UTF-8 with or without its mark,
// else windows-1256, as Windows saves Persian text in its own code page.
class TextEncoding
{
public:
    enum class Kind
    {
        Utf8,
        Utf16LE,
        Utf16BE,
        Windows1256
    };

    // What the bytes of `device`, open at its start, are, and how many of them a
    // byte-order mark takes: UTF-16 as its first kilobyte shows it, else UTF-8
    // or windows-1256 as a megabyte from the first byte that is not ASCII shows
    // it. So a file is never read whole to learn its encoding; the device is back
    // at its start after.
    static TextEncoding of(QIODevice& device);
    // UTF-8, with the mark when the device starts with it: for a format that is UTF-8 alone.
    static TextEncoding utf8Of(QIODevice& device);

    // The text of a piece of the file (whole lines after the mark, the first on
    // line `firstLine`), or none when some of it fits the encoding not, each such
    // line in problems.
    std::optional<QString> decode(const QByteArray& piece, int firstLine, ProblemList& problems) const;
    // A piece in UTF-8, for a reader that decodes its values itself: UTF-16 is
    // converted, UTF-8 and windows-1256 are left as they are.
    QByteArray asUtf8(const QByteArray& piece) const;
    // Windows-1256 has no Persian yeh: Windows saves ی as the Arabic ي, which
    // comes back as ی whichever route the text takes.
    static QString withPersianYeh(QString text);
    static bool isWindows1256(const QString& charset);

    Kind kind() const { return m_kind; }
    qsizetype markSize() const { return m_markSize; }
    // For the summary: "UTF-8", "UTF-8 with BOM", "UTF-16LE", "windows-1256".
    QString name() const;

private:
    TextEncoding(Kind kind, qsizetype markSize) : m_kind(kind), m_markSize(markSize) {}

    Kind m_kind;
    qsizetype m_markSize;
};
