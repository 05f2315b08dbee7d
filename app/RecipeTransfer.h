#pragma once

#include "document/RecipeImport.h"

#include <functional>

class ExportFolder;
class QIODevice;

class CChildFrame;
class CTarvelDoc;
class QWidget;

// Recipes in and out of the window's collection in other programs' formats:
// files and web pages imported as new books, in one undoable step, and the
// selected book, chapter or recipe (or the whole collection) exported.
class RecipeTransfer
{
public:
    // Asks for recipe files (several at once) and imports them.
    static void ImportFiles(CChildFrame& frame);
    // Asks for a web page's address and imports the page.
    static void ImportWebPage(CChildFrame& frame);
    // A folder of Cooklang files chosen in a folder dialog, as one new book.
    static void ImportFolder(CChildFrame& frame);
    static void ExportMealMaster(CChildFrame& frame);
    static void ExportJsonLd(CChildFrame& frame);
    static void ExportMarkdown(CChildFrame& frame);
    static void ExportWebBook(CChildFrame& frame);

    // Reads the files with the progress shown, then as ImportFiles.
    static void ImportPaths(CChildFrame& frame, const QStringList& paths);
    // Puts the books read into the frame's collection as one step, selects
    // the first, and shows what was skipped, if anything was.
    static void Finish(CChildFrame& frame, RecipeImport::Outcome& outcome);

    // Writes books to the open file at path; throws FileException.
    using SelectionWriter = std::function<void(QIODevice& device, const RcpBookList& books, const QString& path)>;
    // Asks where to write (caption, filters, suffix) and writes what the
    // tree selects, or the whole collection, with the progress shown; a
    // failure is told naming the file.
    static void ExportSelection(CChildFrame& frame, const QString& caption, const QStringList& filters,
                                const QString& suffix, const SelectionWriter& write);

    // Fills a new folder with books; name is the export's title. Throws
    // FileException, and ArchiveException::cancelled when the hook stops it.
    using FolderWriter = std::function<void(ExportFolder& folder, const RcpBookList& books, const QString& name,
                                            const ProgressHook& progress)>;
    // Asks for a new folder and fills it with what the tree selects, or the
    // whole collection, with the progress shown; a failure is told, and
    // leaves no folder.
    static void ExportSelectionToFolder(CChildFrame& frame, const QString& caption, const FolderWriter& write);
};
