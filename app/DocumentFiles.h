#pragma once

#include <QString>

class CTarvelDoc;

// Reading and writing a document's file, with the message the user is shown
// on failure (empty on success).
namespace DocumentFiles {

// Reads the collection into the document's (empty) book list; on failure the
// list is left as it was and the caller discards the document.
QString Load(CTarvelDoc& doc, const QString& path);
// Writes the whole collection. The file on disk is replaced only when the
// whole write succeeded; a failure leaves the old file (or no file) behind.
QString Save(const CTarvelDoc& doc, const QString& path);
// The name offered by Save As: the document's path, or for an untitled
// document its title cut at the first blank, #, %, ;, / or \ plus ".tvl".
QString ProposedSaveName(const CTarvelDoc& doc);
// The title a document bound to the path shows: the file's name.
QString DisplayName(const QString& path);

} // namespace DocumentFiles
