#pragma once

#include "model/RcpBook.h"
#include "recovery/JournalReader.h"

#include <QLockFile>
#include <QString>

#include <memory>
#include <vector>

// The recovery data that processes now gone left behind. Finding them takes
// the lock of each dead session, so that no other instance starting at the
// same time takes them too; the locks of live sessions are never taken, nor
// their files touched.
class RecoveryLeftovers
{
public:
    struct Entry {
        QString journal;
        QString base;           // empty for an untitled collection
        JournalReader::Result scan;
        qint64 size = 0;        // bytes of the journal and the base
        std::shared_ptr<QLockFile> lock;
    };

    // Entries of dead sessions in folder other than ownSession, oldest
    // change first. Their leftovers with nothing to recover (no change the
    // file lacks, files without a journal) are removed on the way.
    static std::vector<Entry> Find(const QString& folder, const QString& ownSession);
    // The collection the entry holds, appended to books (empty): the base
    // as read, then the journal's whole groups. The result's damage says
    // what was lost (also a base that is missing or cannot be read: then
    // baseMissing, and the changes were made on an empty collection). A
    // journal that cannot be read gives a result without header.
    static JournalReader::Result Recover(const Entry& entry, RcpBookList& books, bool* baseMissing = nullptr);
    // Makes the entry part of another session: the journal cut to its whole
    // groups (wholeLength) and both files renamed to journal and its base.
    static bool Adopt(const Entry& entry, qint64 wholeLength, const QString& journal);
    static void Discard(const Entry& entry);
};
