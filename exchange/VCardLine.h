#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

// One content line of a card as vCard's syntax has it, [group.]NAME[;parameters]:value,
// unfolded, with the physical lines it was read from. What a property means is
// no concern of this unit: the reader and the card merge each decide that.
struct VCardLine
{
    int number = 0;          // the physical line it starts on, counted from 1
    QByteArray bytes;        // unfolded
    QByteArrayList physical; // as they were read, without their line ends

    // The parameters a property's header gives, as a reader takes them.
    struct Parameters
    {
        QStringList types; // upper case: TYPE values and vCard 2.1's bare words
        QString encoding;  // upper case: "B", "BASE64", "QUOTED-PRINTABLE"
        QString charset;   // as CHARSET names it, or the default given
    };

    QString group() const;      // as written: "item1"
    QString name() const;       // upper case, without its group
    QStringList header() const; // the parameters, as written, split outside quotes
    QByteArray value() const;   // the bytes after the first colon outside quotes

    // The lines of `bytes` (any line ends), folded lines joined, quoted-printable
    // soft line breaks and vCard 2.1's unindented base64 continued.
    static QList<VCardLine> unfolded(const QByteArray& bytes);
    // A content line folded at 75 octets, never inside a UTF-8 sequence, each
    // continuation starting with a space that counts towards its 75; ends in CRLF.
    static QByteArray folded(const QByteArray& line);

    static Parameters parameters(const QStringList& header, const QString& defaultCharset);
    static QString escaped(QString text);
    // vCard 2.1 escapes only the semicolon; a backslash before anything else is text.
    static QString unescaped(const QString& text, bool version21);
    // Splits at separators that no backslash escapes; the parts stay escaped.
    static QStringList splitEscaped(const QString& text, QChar separator);
    // Splits at separators outside double quotes, for the name and parameters.
    static QStringList splitUnquoted(const QString& text, QChar separator);
    static qsizetype unquotedColon(const QByteArray& line);
    static QByteArray quotedPrintableDecoded(const QByteArray& text);
};
