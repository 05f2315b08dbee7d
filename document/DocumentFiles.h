#pragma once

#include "storage/Archive.h"
#include "storage/CollectionExtension.h"
#include "storage/FileStamp.h"
#include "model/RcpBook.h"

#include <QString>

#include <memory>

class CTarvelDoc;
class SavedPlaces;

// Reading and writing a document's file, with the message the user is shown
// on failure. Load and Save need no widgets and may run on a worker thread.
namespace DocumentFiles {

struct Outcome {
    // Empty on success and when the user cancelled.
    QString message;
    bool cancelled = false;
    // The save found the file changed since expected, and left it alone.
    bool changedOnDisk = false;
    // Said once after a save that succeeded: the backup that could not be
    // made; after an open, the extras that were damaged and dropped.
    QString warning;
    // The file as read or as written.
    FileStamp stamp;
    // After a read into a book list: the chunks a save keeps (Load into a
    // document keeps them there).
    CollectionExtension::KeptChunks kept;
    // After a save: where the pictures went in the file written (Saved).
    std::shared_ptr<SavedPlaces> placed;

    bool Succeeded() const { return message.isEmpty() && !cancelled; }
};

// Reads the collection into the document's (empty) book list; on failure the
// list is left as it was and the caller discards the document. The progress
// hook hears of the bytes read and may stop the read.
Outcome Load(CTarvelDoc& doc, const QString& path, const ProgressHook& progress = {});
// The same into an empty book list of the caller's.
Outcome Load(RcpBookList& books, const QString& path, const ProgressHook& progress = {});
// What a save checks and keeps besides writing.
struct SaveChecks {
    // Backups of the replaced file to keep (0: none).
    int backupCount = 0;
    // When set, the version the window last saw: another one on disk is
    // left alone (Outcome::changedOnDisk).
    const FileStamp* expected = nullptr;
};

// Writes the whole collection. The file on disk is replaced only when the
// whole write succeeded; a failure or a cancel leaves the old file (or no
// file) behind.
Outcome Save(const CTarvelDoc& doc, const QString& path, const ProgressHook& progress = {},
             const SaveChecks& checks = {});
// After a save that succeeded, on the document's thread with no edit between:
// its pictures and kept chunks read from the file written from now on, so
// the version they were read from is let go.
void Saved(CTarvelDoc& doc, const Outcome& outcome);
// The name offered by Save As: the document's path, or for an untitled
// document its title cut at the first blank, #, %, ;, / or \ plus ".tvl".
QString ProposedSaveName(const CTarvelDoc& doc);
// The title a document bound to the path shows: the file's name.
QString DisplayName(const QString& path);

} // namespace DocumentFiles
