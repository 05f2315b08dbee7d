#pragma once

#include "model/RcpBook.h"
#include "recovery/JournalEncoder.h"

#include <QByteArray>
#include <QString>

// Reads a recovery journal (see JournalFormat) and makes its changes again
// on the saved version of the collection. Only whole groups, up to their
// commit record, are made: a journal cut off or damaged anywhere gives a
// state the user saw, and says what was lost. Reads any bytes safely.
class JournalReader
{
public:
    struct Result {
        bool headerRead = false;
        JournalEncoder::Header header;
        int groups = 0;           // whole groups found (made, by Replay)
        qint64 wholeLength = 0;   // bytes up to the end of the last whole group
        qint64 lastChange = 0;    // when the last whole group was made (ms since the epoch)
        bool modified = false;    // whether the collection then differed from its file
        QString damage;           // what was lost; empty when nothing was
    };

    // Reads the header and finds the whole groups, making nothing.
    static Result Scan(const QByteArray& bytes);
    // Makes the changes of the whole groups on books.
    static Result Replay(const QByteArray& bytes, RcpBookList& books);

private:
    static Result Read(const QByteArray& bytes, RcpBookList* books);
};
