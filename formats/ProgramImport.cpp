/*
 * Reads recipe files of several other programs into a book. Read wraps ReadFormat, which picks the
 * reader for the format; recipes are filed by chapter through a ChapterIndex and counted in the
 * Result, while problems travel back through the caller's hook. ReadFolder goes another way:
 * FolderWalk descends a folder tree and turns its folders into chapters, so a recipe's place comes
 * from its folder.
 */
#include "formats/ProgramImport.h"

#include "formats/ChapterIndex.h"
#include "formats/CodePage.h"
#include "formats/CooklangReader.h"
#include "formats/EncodingGuess.h"
#include "formats/ImportedRecipe.h"
#include "formats/MasterCookTextReader.h"
#include "formats/MasterCookXmlReader.h"
#include "formats/PaprikaReader.h"
#include "formats/RezKonvReader.h"
#include "formats/TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <memory>

namespace {

// InsertNew makes the node in the chapter's list, and MakeRecipe then fills it in place.
void Add(ChapterIndex& index, const ImportedRecipe& source)
{
    RecipeNode* recipe = index.RecipesFor(source.Chapter()).InsertNew(nullptr, false);
    source.MakeRecipe(*recipe);
}

// The code page of text from programs that wrote Western Windows text: the
// one named, else UTF-8 when the sample is, else cp1252.
std::shared_ptr<const CodePage> WesternPage(const QByteArray& sample, const QString& encoding,
                                            const FileImport::ProblemHook& problem)
{
    const QString name = !encoding.isEmpty()           ? encoding
        : EncodingGuess::IsUtf8(sample) ? QStringLiteral("utf-8")
                                        : QStringLiteral("cp1252");
    auto page = CodePage::Named(name);
    // The null page is returned after the report, so a caller has to stop on it but need not say
    // anything itself.
    if (!page)
        problem(0, QStringLiteral("unknown encoding %1").arg(name));
    return page;
}

// The hook a reader of lines tells its problems through, counting what was lost.
auto LineProblems(const FileImport::ProblemHook& problem, FileImport::Result& result)
{
    // Holds references to both arguments, so they must outlive the reader this hook is given to.
    return [&problem, &result](qint64 line, const QString& why, bool lost) {
        problem(line, why);
        if (lost)
            ++result.skipped;
    };
}

// Works for a reader that is built from a recipe hook and a line problem hook and has AddLine and
// Finish. The text is decoded here, so the reader sees lines of characters and not bytes.
template <typename Reader>
FileImport::Result ReadLines(QIODevice& device, const QByteArray& head, const QString& encoding, RcpBook& book,
                             const FileImport::ProblemHook& problem)
{
    FileImport::Result result;
    const auto page = WesternPage(FileImport::EncodingSample(device, head), encoding, problem);
    if (!page)
        return result;
    // The sample was taken from the same device, so it is set back to make sure that the reader
    // gets the text from its first byte.
    if (!device.seek(0)) {
        problem(0, device.errorString());
        return result;
    }
    ChapterIndex index(book);
    Reader reader(
        [&](ImportedRecipe& recipe) {
            Add(index, recipe);
            ++result.recipes;
        },
        LineProblems(problem, result));
    if (!TextLines::ReadAll(device, *page, [&](QStringView line) { reader.AddLine(line); }))
        problem(0, QStringLiteral("cannot read: %1").arg(device.errorString()));
    // Reached after a failed read too, which lets the reader close what the lines so far had
    // begun. Recipes already added stay in the book.
    reader.Finish();
    return result;
}

// Settles the encoding before the XML reader is built: the caller's choice comes first, then a
// byte order mark, then the declaration in head.
FileImport::Result ReadMasterCookXml(QIODevice& device, const QByteArray& head, const QString& encoding, RcpBook& book,
                                     const FileImport::ProblemHook& problem)
{
    FileImport::Result result;
    // What the declaration names, else MasterCook's own code page; ISO 8859-1
    // is what its files claim for Windows text.
    QString name = encoding;
    // The marks of UTF-8 and of UTF-16 in both byte orders. With one of them name stays empty, the
    // declaration is not asked and no code page is looked up.
    if (name.isEmpty() && !head.startsWith("\xEF\xBB\xBF") && !head.startsWith("\xFF\xFE")
        && !head.startsWith("\xFE\xFF")) {
        name = MasterCookXmlReader::DeclaredEncoding(head);
        // The cp1252 code page has the same printable characters as ISO 8859-1 and adds more at
        // 0x80 to 0x9F: byte 0x93 is a curly quote there but a control code in ISO 8859-1. ASCII
        // is a part of both.
        if (name.isEmpty() || name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1")
            || name == QLatin1String("us-ascii") || name == QLatin1String("ascii"))
            name = QStringLiteral("cp1252");
    }
    std::shared_ptr<const CodePage> page;
    // Without this test an empty name would be reported as an unknown encoding.
    if (!name.isEmpty()) {
        page = CodePage::Named(name);
        if (!page) {
            problem(0, QStringLiteral("unknown encoding %1").arg(name));
            return result;
        }
    }
    if (!device.seek(0)) {
        problem(0, device.errorString());
        return result;
    }
    ChapterIndex index(book);
    MasterCookXmlReader reader(
        [&](ImportedRecipe& recipe) {
            Add(index, recipe);
            ++result.recipes;
        },
        LineProblems(problem, result));
    // The reader gets null both for UTF-8 and for a file that begins with a byte order mark; just
    // the other code pages are handed on.
    reader.Read(device, page && !page->IsUtf8() ? page.get() : nullptr);
    return result;
}

// All of a file that must be read whole, if it is no larger than limit.
bool ReadWhole(QIODevice& device, qint64 limit, const QString& what, QByteArray* bytes,
               const FileImport::ProblemHook& problem)
{
    // Asked before reading, so an oversized file is refused without taking memory for it.
    if (device.size() > limit) {
        problem(0, QStringLiteral("%1 larger than %2 MB").arg(what).arg(limit >> 20));
        return false;
    }
    if (!device.seek(0)) {
        problem(0, device.errorString());
        return false;
    }
    // One byte more than the device holds tells a file that grew; a read of
    // the limit would take that much memory first, however small the file.
    *bytes = device.read(std::min(limit, device.size()) + 1);
    // This can be true just when the device's size was exactly limit, as then the read asks for
    // limit + 1 bytes.
    if (bytes->size() > limit) {
        problem(0, QStringLiteral("%1 larger than %2 MB").arg(what).arg(limit >> 20));
        return false;
    }
    return true;
}

FileImport::Result ReadPaprika(bool archive, QIODevice& device, RcpBook& book, const FileImport::ProblemHook& problem)
{
    FileImport::Result result;
    ChapterIndex index(book);
    PaprikaReader reader(
        [&](ImportedRecipe& recipe) {
            Add(index, recipe);
            ++result.recipes;
        },
        [&](const QString& why, bool lost) {
            problem(0, why);
            if (lost)
                ++result.skipped;
        });
    if (archive) {
        reader.ReadArchive(device);
    } else {
        QByteArray bytes;
        if (ReadWhole(device, PaprikaReader::kMaxRecipeSize, QStringLiteral("Paprika recipe"), &bytes, problem))
            reader.ReadRecipe(bytes);
    }
    return result;
}

// One Cooklang file's recipe; false, said to problem, when it gives none.
bool ReadCooklang(QIODevice& device, const QString& encoding, const QString& name,
                  ImportedRecipe* recipe, const FileImport::ProblemHook& problem)
{
    QByteArray bytes;
    if (!ReadWhole(device, CooklangReader::kMaxSize, QStringLiteral("Cooklang file"), &bytes, problem))
        return false;
    // The whole file is in memory already, so all of it serves as the sample for guessing the
    // encoding.
    const auto page = WesternPage(bytes, encoding, problem);
    if (!page)
        return false;
    if (!CooklangReader::Read(page->Decode(bytes), name, recipe)) {
        problem(0, QStringLiteral("a Cooklang file without steps or ingredients"));
        return false;
    }
    return true;
}

// Walks a folder tree depth first. One object serves the whole walk: the result, the file count
// and the stop flag are shared by every level of the recursion. The problem hook is held by
// reference and must outlive the object.
class FolderWalk
{
public:
    FolderWalk(const QString& root, const FileImport::ProblemHook& problem) : m_root(root), m_problem(problem) {}

    // The files of folder into book, its folders as chapters of it.
    void Read(const QString& folder, RcpBook& book, int depth)
    {
        // The root has depth 0, so folders up to kMaxFolderDepth levels below it are still read.
        if (depth > ProgramImport::kMaxFolderDepth) {
            m_problem(0, QStringLiteral("%1: folders nested deeper than %2 are passed over")
                             .arg(Relative(folder))
                             .arg(ProgramImport::kMaxFolderDepth));
            return;
        }
        // Sorting by name makes the order of chapters and recipes independent of how the file
        // system lists them.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                                 QDir::Name | QDir::DirsFirst);
        for (const QFileInfo& entry : entries) {
            // Set somewhere below, the flag ends the loops of all the levels above as the
            // recursion returns.
            if (m_bStopped)
                return;
            if (entry.isDir()) {
                // A linked folder could lead back to one that contains it and be walked again and
                // again. A leading dot marks hidden folders by Unix custom.
                if (entry.isSymLink() || entry.fileName().startsWith(u'.'))
                    continue;
                // The chapter has to exist before its folder is read, because the recursion fills
                // it; whether it was needed shows afterwards.
                RcpBookNode* chapter = book.m_chapters.InsertNew(nullptr, false);
                chapter->m_strName = entry.fileName();
                Read(entry.filePath(), *chapter, depth + 1);
                // Tested after the recursion, so emptiness passes upwards: a folder that holds
                // nothing but an empty folder loses its chapter as well.
                if (!chapter->m_chapters.m_pHead && !chapter->m_recipes.m_pHead) {
                    // Taken off the list before it is deleted, so that the book keeps no pointer
                    // to it.
                    book.m_chapters.Unlink(chapter);
                    delete chapter;
                }
            } else if (entry.suffix().compare(QLatin1String("cook"), Qt::CaseInsensitive) == 0) {
                // Counted before the file is opened, so files that fail use up the limit too. The
                // first file beyond it gives the message and stops the walk, so it is said once.
                if (++m_nFiles > ProgramImport::kMaxFolderFiles) {
                    m_problem(0, QStringLiteral("more than %1 Cooklang files; the rest is passed over")
                                     .arg(ProgramImport::kMaxFolderFiles));
                    m_bStopped = true;
                    return;
                }
                ReadFile(entry, book);
            }
        }
    }

    FileImport::Result m_result;

private:
    QString Relative(const QString& path) const
    {
        // The path of the root relative to itself is ".", which would tell a user nothing; the
        // folder's own name is shown instead.
        const QString relative = QDir(m_root).relativeFilePath(path);
        return relative == QLatin1String(".") ? QFileInfo(m_root).fileName() : relative;
    }

    void ReadFile(const QFileInfo& entry, RcpBook& book)
    {
        const QString where = Relative(entry.filePath());
        // Puts the file's path before each message, since one hook hears about the whole tree; the
        // line number passes through unchanged.
        const FileImport::ProblemHook problem = [&](qint64 line, const QString& why) {
            m_problem(line, where + QLatin1String(": ") + why);
        };
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            problem(0, QStringLiteral("cannot open: %1").arg(file.errorString()));
            ++m_result.skipped;
            return;
        }
        ImportedRecipe recipe;
        // The empty encoding leaves the choice to WesternPage, file by file, so a folder may mix
        // UTF-8 and cp1252. For "Soup.v2.cook" the name is "Soup.v2", as just the last suffix is
        // cut.
        if (!ReadCooklang(file, QString(), entry.completeBaseName(), &recipe, problem)) {
            ++m_result.skipped;
            return;
        }
        // The folders tell where a recipe belongs, not its tags.
        recipe.MakeRecipe(*book.m_recipes.InsertNew(nullptr, false));
        ++m_result.recipes;
    }

    QString m_root;
    const FileImport::ProblemHook& m_problem;
    qint64 m_nFiles = 0;
    bool m_bStopped = false;
};

} // namespace

FileImport::Result ProgramImport::Read(FileImport::Format format, QIODevice& device, const QByteArray& head,
                                       const QString& encoding, RcpBook& book, const FileImport::ProblemHook& problem)
{
    bool said = false;
    // Notes that a problem was told and passes it on. It is a named variable because hooks further
    // down keep a reference to it while the file is read.
    const FileImport::ProblemHook told = [&](qint64 line, const QString& why) {
        said = true;
        problem(line, why);
    };
    const FileImport::Result result = ReadFormat(format, device, head, encoding, book, told);
    // An import that gives nothing is never silent, yet a file whose problem was already told does
    // not get this vaguer message on top.
    if (result.recipes == 0 && !said)
        problem(0, QStringLiteral("no recipe found"));
    return result;
}

FileImport::Result ProgramImport::ReadFormat(FileImport::Format format, QIODevice& device, const QByteArray& head,
                                             const QString& encoding, RcpBook& book,
                                             const FileImport::ProblemHook& problem)
{
    switch (format) {
    case FileImport::Format::paprikaRecipe:
    case FileImport::Format::paprikaArchive:
        return ReadPaprika(format == FileImport::Format::paprikaArchive, device, book, problem);
    case FileImport::Format::masterCookText:
        return ReadLines<MasterCookTextReader>(device, head, encoding, book, problem);
    case FileImport::Format::rezKonv:
        return ReadLines<RezKonvReader>(device, head, encoding, book, problem);
    case FileImport::Format::masterCookXml:
        return ReadMasterCookXml(device, head, encoding, book, problem);
    // The book must have its name before this is called, as the name is handed to the reader for
    // the recipe.
    case FileImport::Format::cooklang: {
        FileImport::Result result;
        ImportedRecipe recipe;
        // A Cooklang recipe is named after its file, as the book is.
        if (ReadCooklang(device, encoding, book.m_strName.ToString(), &recipe, problem)) {
            ChapterIndex index(book);
            Add(index, recipe);
            ++result.recipes;
        } else {
            // ReadCooklang has already told the reason, so here the loss is just counted.
            ++result.skipped;
        }
        return result;
    }
    // A format with no reader here gives an empty result, which Read then reports as no recipe
    // found.
    default:
        return {};
    }
}

FileImport::Result ProgramImport::ReadFolder(const QString& path, RcpBook& book, const FileImport::ProblemHook& problem)
{
    FolderWalk walk(path, problem);
    walk.Read(path, book, 0);
    // Files that were found but could not be read count as skipped and were told one by one, so
    // this message is kept for a walk that met none.
    if (walk.m_result.recipes == 0 && walk.m_result.skipped == 0)
        problem(0, QStringLiteral("a folder without Cooklang files (*.cook)"));
    return walk.m_result;
}
