#pragma once

#include "storage/Archive.h"
#include "storage/CollectionExtension.h"
#include "storage/FileStamp.h"
#include "model/RcpBook.h"

#include <QString>

#include <functional>

class BackupRotation;
class SavedPlaces;
class CollectionSink;
class FileSystemCalls;

// How a collection file is read. Everything here may run on a worker thread:
// the records built belong to nobody else until the read returns.
struct CollectionReadOptions {
    // Bytes the collection may take in memory; negative: as much as the
    // machine can give when the read starts (MemoryBudget).
    qint64 memoryLimit = -1;
    // Told the bytes read and the file's size about every megabyte; returning
    // false stops the read.
    ProgressHook progress;
    // When set, told what of the extras after the last book was damaged and
    // dropped, as the one message to show (empty when nothing was).
    QString* warning = nullptr;
    // When set, gets the chunks after the last book that this program does
    // not know and may keep when it saves the collection.
    CollectionExtension::KeptChunks* kept = nullptr;
};

// How a collection file is written.
struct CollectionWriteOptions {
    // Told the bytes written and about how many the file will hold.
    ProgressHook progress;
    // The system calls that put the file in place; the system's when null.
    FileSystemCalls* calls = nullptr;
    // Where the replaced file is kept (none when null); it tells of a
    // backup that could not be made.
    BackupRotation* backups = nullptr;
    // A lock on the file the caller holds already (OutputFile::UseHeldLock).
    int heldLockFd = -1;
    // When set, the version the caller last saw: another one on disk fails
    // the write with FileException::changedOnDisk and leaves it alone.
    const FileStamp* expected = nullptr;
    // When set, told the file as written.
    FileStamp* written = nullptr;
    // Chunks kept from the file read, written after the records' chunks.
    const CollectionExtension::KeptChunks* kept = nullptr;
    // When set, told where the pictures and kept chunks went, and given the
    // file as written to read them from (SavedPlaces::Rebind).
    SavedPlaces* placed = nullptr;
};

// Writes the whole collection, or reads one and appends its books, as the
// archive's direction says. Storing flushes the archive at the end. Reading
// fails with ArchiveException::notACollection when the bytes do not start
// with the collection magic, and accepts chapters nested to any depth.
void SerializeCollection(Archive& ar, RcpBookList& books);
void StoreCollection(Archive& ar, const RcpBookList& books, const CollectionExtension::KeptChunks* kept = nullptr,
                     SavedPlaces* placed = nullptr);
// Reads a collection from the archive and appends its books, with the
// extras the archive's source holds after them; returns what of those was
// lost. kept, when given, gets the chunks a save may keep.
CollectionExtension::Losses LoadCollection(Archive& ar, RcpBookList& books,
                                           CollectionExtension::KeptChunks* kept = nullptr);

// One book or recipe record, without recursion however deep the chapters go.
void ReadBookRecord(Archive& ar, RcpBook& book);
void WriteBookRecord(Archive& ar, const RcpBook& book);
void ReadRecipeRecord(Archive& ar, Recipe& recipe);
void WriteRecipeRecord(Archive& ar, const Recipe& recipe);

// Reads the collection file at path and appends its books. A zero-length file
// is an empty collection. On failure throws (FileException, ArchiveException,
// std::bad_alloc) and leaves books unchanged; a read that would need more
// memory than the limit fails with ArchiveException::memory.
void ReadCollectionFile(const QString& path, RcpBookList& books, const CollectionReadOptions& options = {});
// Reads the collection file at path the same way, handing each record to the
// sink as it comes instead of building them: memory does not grow with the
// file. A failure part way throws after the sink has seen the records before
// it; a sink that throws CollectionSink::Stop ends the read quietly. The
// memory limit holds for each record on its own.
void ReadCollectionFile(const QString& path, CollectionSink& sink, const CollectionReadOptions& options = {});

// Writes the collection to path through OutputFile: the old file is replaced
// only once the new one is completely written and synced; on failure throws
// and the old file is untouched.
void WriteCollectionFile(const QString& path, const RcpBookList& books, const CollectionWriteOptions& options = {});
// The same for a collection that store writes to the archive as it comes
// (a file copied as it is read); sizeGuess: about the bytes it will take.
void WriteCollectionFile(const QString& path, const std::function<void(Archive&)>& store, qint64 sizeGuess,
                         const CollectionWriteOptions& options = {});
