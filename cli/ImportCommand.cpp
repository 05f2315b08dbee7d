/*
 * Adds recipes from files, folders and web addresses to a collection on the command line. Run
 * settles the arguments first, then takes the collection's lock, loads the collection if it
 * exists, and reads each source into a new book on a separate list. Books that gave recipes are
 * moved over to the collection's list only after every source has been tried. The file is then
 * written once, with the lock still held, and the exit status tells whether anything was left out.
 */
#include "cli/ImportCommand.h"

#include "cli/CliSupport.h"
#include "formats/CodePage.h"
#include "formats/FileImport.h"
#include "storage/CliFiles.h"
#include "storage/CollectionFile.h"
#include "storage/CollectionLock.h"
#include "storage/FileSystemCalls.h"
#include "model/RcpBook.h"
#include "net/PageFetch.h"
#include "net/WebImport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <new>


bool ImportCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--import"));
}

int ImportCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Adds the recipes of each FILE (Meal-Master, schema.org JSON-LD, a web page\n"
        "holding it, Tarvel's own JSON export, Paprika, MasterCook, Cooklang or\n"
        "RezKonv) to the collection COLLECTION as one new book named after the file.\n"
        "A FILE that is a folder is read for its Cooklang files, one that is an\n"
        "http:// or https:// address is fetched from the web."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption importOption(QStringLiteral("import"), QStringLiteral("Import the files FILE..."));
    const QCommandLineOption intoOption(QStringLiteral("into"),
                                        QStringLiteral("The collection the recipes go into (made when missing)."),
                                        QStringLiteral("COLLECTION"));
    const QCommandLineOption encodingOption(QStringLiteral("encoding"),
                                            QStringLiteral("The code page of the files (default: guessed)."),
                                            QStringLiteral("NAME"));
    parser.addOptions({helpOption, importOption, intoOption, encodingOption});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A recipe file or web page address to import."),
                                 QStringLiteral("FILE..."));
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    if (parser.isSet(helpOption)) {
        QString help = parser.helpText();
        // Everything up to and including the first line break is replaced, which drops the usage
        // line Qt builds. If there were no line break, indexOf would give -1, the length would be
        // 0 and the new line would simply go in front.
        help.replace(0, help.indexOf(QLatin1Char('\n')) + 1,
                     QStringLiteral("Usage: tarvel --import FILE... --into COLLECTION [--encoding NAME]\n"));
        out.write(help.toLocal8Bit());
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return UsageError(err, QStringLiteral("--import takes at least one FILE"), parser);
    // values() keeps every repeat, so a second --into gives size 2 and is refused; value() alone
    // would quietly take the last one.
    if (parser.values(intoOption).size() != 1 || parser.value(intoOption).isEmpty())
        return UsageError(err, QStringLiteral("--import takes one --into COLLECTION"), parser);
    if (parser.values(encodingOption).size() > 1)
        return UsageError(err, QStringLiteral("--encoding given more than once"), parser);
    const QString encoding = parser.value(encodingOption);
    // Only a name that was given is looked up. Without --encoding the empty string is passed on to
    // FileImport::Read.
    if (parser.isSet(encodingOption) && !CodePage::Named(encoding))
        return UsageError(err, QStringLiteral("unknown encoding %1").arg(encoding), parser);
    const QString collection = parser.value(intoOption);
    QStringList localFiles;
    for (const QString& file : files) {
        // Addresses stay out of localFiles because the checks below are for paths on disk. The
        // import loop goes over files, so they are still read there.
        if (PageFetch::LooksLikeAddress(file))
            continue;
        localFiles << file;
        if (file.isEmpty())
            return UsageError(err, QStringLiteral("FILE is an empty file name"), parser);
        // Checked before anything is read, so nothing is written over a file being read.
        if (CliFiles::SameFile(collection, file))
            return UsageError(err, QStringLiteral("%1 is the collection; import other files into it").arg(file), parser);
    }
    // A folder is one of Cooklang files.
    localFiles.erase(std::remove_if(localFiles.begin(), localFiles.end(),
                                    [](const QString& file) { return QFileInfo(file).isDir(); }),
                     localFiles.end());
    // The folders were taken out above because this check is for regular files. They remain in
    // files and are imported all the same.
    if (!RegularFilesOrSay(err, QStringList(localFiles) << collection))
        return 1;

    // Held from before the read to after the write, the one a save in the
    // window takes too. A collection that does not exist yet is made, empty,
    // for it: another import into the same name waits, then adds to this one.
    const CollectionLock lock(QFile::encodeName(collection), FileSystemCalls::System(), true);
    RcpBookList books;
    // Read only once the lock is held, so what an earlier holder wrote is seen. A failed read
    // returns before the write, and the recipes already there are not replaced by a partly read
    // list.
    if (QFileInfo::exists(collection) && !ReadCollectionOrSay(collection, books, err))
        return 1;

    // Kept apart from books, so that a book without recipes can be dropped without touching those
    // of the collection.
    RcpBookList added;
    qint64 imported = 0;
    qint64 skipped = 0;
    int filesWithRecipes = 0;
    bool fileWithout = false;
    for (const QString& file : files) {
        RcpBookNode* book = added.InsertNew(nullptr, false);
        const FileImport::ProblemHook problem = [&](qint64 line, const QString& why) {
            Say(err, line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(why)
                              : QStringLiteral("%1: %2").arg(file, why));
        };
        // Declared outside the try block because the counts are read after it, also when an
        // exception cut the import short.
        FileImport::Result result;
        try {
            if (PageFetch::LooksLikeAddress(file)) {
                // The page's own charset, not --encoding, tells how it is written.
                QString why;
                const QUrl url = PageFetch::ParseAddress(file, &why);
                if (url.isEmpty())
                    problem(0, why);
                else
                    result = WebImport::Import(url, *book, problem);
                book->m_strName = WebImport::BookName(url);
            } else {
                // cleanPath takes off a trailing slash. Without it fileName() of "soups/" would be
                // empty and the book would have no name.
                const QFileInfo info(QDir::cleanPath(file));
                // A folder keeps its whole name, while a file loses only its last suffix:
                // "soups.old.mmf" becomes the book "soups.old".
                book->m_strName = info.isDir() ? info.fileName() : info.completeBaseName();
                result = FileImport::Read(file, encoding, *book, problem);
            }
        } catch (const std::bad_alloc&) {
            // What was read of it goes; the files before it stay.
            result = {};
            Say(err, QStringLiteral("not enough memory to import %1").arg(file));
        }
        imported += result.recipes;
        skipped += result.skipped;
        if (result.recipes > 0) {
            ++filesWithRecipes;
        } else {
            fileWithout = true;
            // Unlinked before it is deleted, so the list is not left pointing at a freed node.
            added.Unlink(book);
            delete book;
        }
    }
    Say(err, QStringLiteral("%1 recipes imported from %2 files, %3 skipped").arg(imported).arg(filesWithRecipes).arg(skipped));
    if (imported == 0)
        return 1;

    // MoveIn has to take the head off added on each pass, since the loop ends only when m_pHead is
    // null.
    while (RcpBookNode* book = added.m_pHead)
        books.MoveIn(book, nullptr, false);
    // The lock's own descriptor goes along with the write, and lock itself lives until Run
    // returns.
    if (!WriteCollectionKeepingBackupsOrSay(collection, books, err, lock.Fd()))
        return 1;
    // If one of three files gave no recipe, the books of the other two are already saved here, yet
    // the status is 1.
    return skipped > 0 || fileWithout ? 1 : 0;
}
