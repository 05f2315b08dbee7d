#pragma once

#include "model/RcpBook.h"

#include <QString>

class Archive;

// Writes the whole collection, or reads one and appends its books, as the
// archive's direction says. Storing flushes the archive at the end. A file
// that does not start with the collection magic reads as no books at all.
void SerializeCollection(Archive& ar, RcpBookList& books);
void StoreCollection(Archive& ar, const RcpBookList& books);

// Reads the collection file at path and appends its books. A zero-length file
// is an empty collection. On failure throws (FileException, ArchiveException,
// std::bad_alloc) and leaves books unchanged.
void ReadCollectionFile(const QString& path, RcpBookList& books);

// Writes the collection to path through a temporary file beside it, which
// replaces the old file only once it is completely written and synced; on
// failure throws and the old file is untouched (see OutputFile).
void WriteCollectionFile(const QString& path, const RcpBookList& books);
