#pragma once

#include <QString>

// A piece of a file quoted in a message: its start alone, so that a header or a
// value of megabytes never makes a message of megabytes.
class QuotedText
{
public:
    static constexpr qsizetype MaxCharacters = 60;

    // `text` when it is short, else its first MaxCharacters characters and "…".
    static QString start(const QString& text);
};
