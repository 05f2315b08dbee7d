#pragma once

#include "model/RcpBook.h"
#include "recovery/JournalEncoder.h"

#include <QByteArray>
#include <QString>

#include <functional>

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
        bool madeInPart = false;  // a group failed after some of its changes were made
    };

    // Reads the header and finds the whole groups, making nothing.
    static Result Scan(const QByteArray& bytes);
    // Fills an empty list with the saved version the journal starts from.
    using BaseLoader = std::function<void(RcpBookList& books)>;
    // Makes the changes of the whole groups on the saved version, into
    // books (empty). A group that cannot be made whole is not made at all:
    // the saved version is then loaded again and only the groups before it made.
    static Result Replay(const QByteArray& bytes, RcpBookList& books, const BaseLoader& base);

private:
    static Result Read(const QByteArray& bytes, RcpBookList* books);
};
