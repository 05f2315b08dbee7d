#pragma once

#include "model/RcpBook.h"
#include "recovery/JournalReader.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class SessionLock;

// The recovery data that processes now gone left behind. Finding them takes
// the lock of each dead session, so that no other instance starting at the
// same time takes them too; the locks of live sessions are never taken, nor
// their files touched. Only a journal's header and its last record are read
// to list it. Files there that are not regular files of the user (a link, a
// pipe) are never followed or waited on: they, and journals that cannot be
// read, are set aside under another name, so they are said once, not on
// every start.
class RecoveryLeftovers
{
public:
    struct Entry {
        QString journal;
        QString base;           // empty for an untitled collection
        JournalReader::Result scan;
        qint64 size = 0;        // bytes of the journal and the base
        std::shared_ptr<SessionLock> lock;
    };

    // Entries of dead sessions in folder other than ownSession, oldest
    // change first. Their leftovers with nothing to recover (no change the
    // file lacks, files without a journal) are removed on the way. notes
    // gets a line for each file set aside.
    static std::vector<Entry> Find(const QString& folder, const QString& ownSession, QStringList* notes = nullptr);
    // The collection the entry holds, appended to books (empty): the base
    // as read, then the journal's whole groups. The result's damage says
    // what was lost (also a base that is missing or cannot be read: then
    // baseMissing, and the changes were made on an empty collection). A
    // journal that cannot be read, or would not fit in the memory there is,
    // gives a result without header and is set aside.
    static JournalReader::Result Recover(const Entry& entry, RcpBookList& books, bool* baseMissing = nullptr);
    // Whether the file the journal's header names is still the saved
    // version the entry's base was made from: only then may the recovered
    // collection be saved under that name.
    static bool FileMatchesBase(const Entry& entry);
    // Makes the entry part of another session: the journal cut to its whole
    // groups (wholeLength) and both files renamed to journal and its base.
    static bool Adopt(const Entry& entry, qint64 wholeLength, const QString& journal);
    static void Discard(const Entry& entry);
};
