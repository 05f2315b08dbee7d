#pragma once

#include <QByteArray>
#include <QString>

// Which encoding a text file without a declared one is in: UTF-8 when the
// bytes are valid UTF-8, else the one of cp1251, cp866, koi8-r, cp1252 and
// cp437 under which the bytes above ASCII read most like Russian or Western
// words (frequent letters score high, lower case above upper case, box
// drawing and control characters count against).
class EncodingGuess
{
public:
    static QString Guess(const QByteArray& sample);
    // True when the bytes are valid UTF-8; a sequence cut at the very end of
    // the sample (a sample cut mid-character) does not count against it.
    static bool IsUtf8(const QByteArray& sample);
};
