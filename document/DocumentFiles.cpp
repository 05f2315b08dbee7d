/*
 * Turns what a collection read or write throws into an Outcome: a message for a failure, a bare
 * flag for a cancel. Load fills the book list and hands the chunks it kept to the document; Save
 * writes both out from a const document and brings back where the pictures went. Saved then
 * applies that to the document as a separate step, so Save itself changes nothing in it.
 */
#include "document/DocumentFiles.h"

#include "document/TarvelDoc.h"
#include "storage/BackupRotation.h"
#include "storage/CollectionFile.h"
#include "storage/FileException.h"
#include "storage/SavedPlaces.h"
#include "storage/DocumentErrors.h"

#include <QFileInfo>

namespace DocumentFiles {

Outcome Load(CTarvelDoc& doc, const QString& path, const ProgressHook& progress)
{
    Outcome outcome = Load(doc.m_books, path, progress);
    doc.m_keptChunks = std::move(outcome.kept);
    // A moved-from value need not be empty; clearing it leaves the document as the one holder of
    // the chunks.
    outcome.kept.clear();
    return outcome;
}

Outcome Load(RcpBookList& books, const QString& path, const ProgressHook& progress)
{
    Outcome outcome;
    try {
        CollectionReadOptions options;
        options.progress = progress;
        // The reader gets pointers into outcome, so a warning or chunk it stored before throwing
        // still reaches the caller.
        options.warning = &outcome.warning;
        options.kept = &outcome.kept;
        // Taken first: a version written meanwhile is then one not seen.
        outcome.stamp = FileStamp::Of(path);
        ReadCollectionFile(path, books, options);
    } catch (...) {
        outcome.cancelled = WasCancelled(std::current_exception());
        if (!outcome.cancelled)
            outcome.message = DescribeOpenFailure(std::current_exception());
    }
    return outcome;
}

Outcome Save(const CTarvelDoc& doc, const QString& path, const ProgressHook& progress, const SaveChecks& checks)
{
    Outcome outcome;
    try {
        BackupRotation backups(checks.backupCount);
        CollectionWriteOptions options;
        options.progress = progress;
        options.backups = &backups;
        options.expected = checks.expected;
        options.written = &outcome.stamp;
        options.kept = &doc.m_keptChunks;
        auto placed = std::make_shared<SavedPlaces>();
        options.placed = placed.get();
        WriteCollectionFile(path, doc.m_books, options);
        // Handed over only once the write has returned: when it throws, placed stays null and
        // Saved leaves the document alone.
        outcome.placed = std::move(placed);
        outcome.warning = backups.Failure();
    } catch (const FileException& e) {
        outcome.changedOnDisk = e.GetCause() == FileException::changedOnDisk;
        outcome.message = DescribeSaveFailure(std::current_exception());
    } catch (...) {
        outcome.cancelled = WasCancelled(std::current_exception());
        if (!outcome.cancelled)
            outcome.message = DescribeSaveFailure(std::current_exception());
    }
    return outcome;
}

void Saved(CTarvelDoc& doc, const Outcome& outcome)
{
    if (outcome.Succeeded() && outcome.placed)
        outcome.placed->Rebind(doc.m_books, &doc.m_keptChunks);
}

QString ProposedSaveName(const CTarvelDoc& doc)
{
    if (!doc.GetPathName().isEmpty())
        return doc.GetPathName();
    QString name = doc.GetTitle();
    static const QString stops = QStringLiteral(" #%;/\\");
    // A title "Soups #2" is cut at index 5, the blank, and gives "Soups.tvl".
    for (int i = 0; i < name.size(); ++i) {
        if (stops.contains(name[i])) {
            name.truncate(i);
            break;
        }
    }
    return name + QStringLiteral(".tvl");
}

QString DisplayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace DocumentFiles
