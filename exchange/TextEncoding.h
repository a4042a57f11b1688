#pragma once

#include "exchange/ContactRecord.h"

#include <QByteArray>
#include <QString>
#include <optional>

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

    // What the bytes are, and how many of them a byte-order mark takes.
    static TextEncoding of(const QByteArray& bytes);
    // The text of the file in the encoding it shows, or none when some of it
    // fits no encoding, each such line in `result`'s problems; either way
    // `result` learns the encoding.
    static std::optional<QString> decode(const QByteArray& bytes, ParsedContacts& result);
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
