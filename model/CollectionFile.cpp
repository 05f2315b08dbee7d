#include "model/CollectionFile.h"

#include "model/ArchiveException.h"
#include "model/FileException.h"
#include "model/FileSystemCalls.h"
#include "model/HeapGrowth.h"
#include "model/MemoryBudget.h"
#include "model/OutputFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kMagic[4] = {'T', 'V', 'L', '\0'};
constexpr quint8 kVersion = 1;
// Fewest bytes a record takes in a file: a book is an empty name and two
// counts, a recipe four empty names and a rating.
constexpr qint64 kMinBookBytes = 1 + 4 + 4;
constexpr qint64 kMinRecipeBytes = 4 * 1 + 2;

// What one record takes in memory, with the place it holds while chapters
// are being read.
struct OpenBook {
    RcpBook* book;
    qint32 chaptersLeft;
};
const qint64 kBookCost = Archive::HeapCost(sizeof(RcpBookNode)) + qint64(sizeof(OpenBook));
const qint64 kRecipeCost = Archive::HeapCost(sizeof(RecipeNode));

// A count of records that follow; one that cannot fit in the bytes left, or
// in the memory left, fails at once.
qint32 ReadCount(Archive& ar, qint64 minBytes, qint64 memoryEach)
{
    const qint32 count = qint32(ar.ReadDWord());
    ar.CheckCount(count, minBytes);
    ar.CheckMemoryFor(count, memoryEach);
    return count;
}

void LoadCollection(Archive& ar, RcpBookList& books)
{
    char magic[4];
    ar.Read(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof magic) != 0)
        throw ArchiveException(ArchiveException::notACollection);
    ar.ReadByte(); // the version: every value is accepted
    const qint32 count = ReadCount(ar, kMinBookBytes, kBookCost);
    for (qint32 i = 0; i < count; ++i) {
        ar.ChargeMemory(kBookCost);
        ReadBookRecord(ar, *books.InsertNew(nullptr, false));
    }
}

void AppendBooks(RcpBookList& target, RcpBookList& source)
{
    while (RcpBookNode* book = source.m_pHead)
        target.MoveIn(book, nullptr, false);
}

// About the bytes a collection takes in a file. Tells a progress display what to expect.
qint64 EstimateFileSize(const RcpBookList& books)
{
    const auto text = [](const RcpText& s) { return qint64(s.Bytes()) + (s.size() < 0xFF ? 1 : 7); };
    qint64 size = 9;
    std::vector<const RcpBook*> pending;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        pending.push_back(book);
    while (!pending.empty()) {
        const RcpBook* book = pending.back();
        pending.pop_back();
        size += text(book->m_strName) + 8;
        for (const RcpBookNode* chapter = book->m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
            pending.push_back(chapter);
        for (const RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext)
            size += text(r->m_strName) + text(r->m_strIngredients) + text(r->m_strMethod) + text(r->m_strNotes) + 2;
    }
    return size;
}

} // namespace

void ReadRecipeRecord(Archive& ar, Recipe& recipe)
{
    recipe.m_strName = ar.ReadText();
    recipe.m_strIngredients = ar.ReadText();
    recipe.m_strMethod = ar.ReadText();
    recipe.m_strNotes = ar.ReadText();
    // Any stored value is kept, even outside -2..+2.
    recipe.m_nRating = qint16(ar.ReadWord());
}

void WriteRecipeRecord(Archive& ar, const Recipe& recipe)
{
    ar.WriteText(recipe.m_strName);
    ar.WriteText(recipe.m_strIngredients);
    ar.WriteText(recipe.m_strMethod);
    ar.WriteText(recipe.m_strNotes);
    ar.WriteWord(quint16(recipe.m_nRating));
}

void ReadBookRecord(Archive& ar, RcpBook& book)
{
    // The books whose chapters are being read, innermost last. A node joins
    // its list before its record is read; a failed read leaves a partial tree
    // that the caller throws away.
    std::vector<OpenBook> open;
    book.m_strName = ar.ReadText();
    open.push_back({&book, ReadCount(ar, kMinBookBytes, kBookCost)});
    while (!open.empty()) {
        ar.Tick();
        OpenBook& current = open.back();
        if (current.chaptersLeft > 0) {
            --current.chaptersLeft;
            ar.ChargeMemory(kBookCost);
            RcpBookNode* chapter = current.book->m_chapters.InsertNew(nullptr, false);
            chapter->m_strName = ar.ReadText();
            const qint32 chapters = ReadCount(ar, kMinBookBytes, kBookCost);
            open.push_back({chapter, chapters});
            continue;
        }
        RcpBook* done = current.book;
        open.pop_back();
        const qint32 recipes = ReadCount(ar, kMinRecipeBytes, kRecipeCost);
        for (qint32 i = 0; i < recipes; ++i) {
            ar.ChargeMemory(kRecipeCost);
            ReadRecipeRecord(ar, *done->m_recipes.InsertNew(nullptr, false));
            ar.Tick();
        }
    }
}

void WriteBookRecord(Archive& ar, const RcpBook& book)
{
    // The books whose chapters are being written, each with its next chapter.
    std::vector<std::pair<const RcpBook*, const RcpBookNode*>> open;
    const auto begin = [&](const RcpBook& b) {
        ar.WriteText(b.m_strName);
        ar.WriteDWord(quint32(b.m_chapters.m_nCount));
        open.emplace_back(&b, b.m_chapters.m_pHead);
    };
    begin(book);
    while (!open.empty()) {
        ar.Tick();
        if (const RcpBookNode* chapter = open.back().second) {
            open.back().second = chapter->m_pNext;
            begin(*chapter);
            continue;
        }
        const RcpBook* done = open.back().first;
        open.pop_back();
        ar.WriteDWord(quint32(done->m_recipes.m_nCount));
        for (const RecipeNode* recipe = done->m_recipes.m_pHead; recipe; recipe = recipe->m_pNext) {
            WriteRecipeRecord(ar, *recipe);
            ar.Tick();
        }
    }
}

void StoreCollection(Archive& ar, const RcpBookList& books)
{
    ar.Write(kMagic, sizeof kMagic);
    ar.WriteByte(kVersion);
    ar.WriteDWord(quint32(books.m_nCount));
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        WriteBookRecord(ar, *book);
    ar.Flush();
}

void SerializeCollection(Archive& ar, RcpBookList& books)
{
    if (ar.IsStoring())
        StoreCollection(ar, books);
    else
        LoadCollection(ar, books);
}

void ReadCollectionFile(const QString& path, RcpBookList& books, const CollectionReadOptions& options)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened here rather than by QFile so the cause of a failure is known.
    const int fd = name.isEmpty() ? (errno = ENOENT, -1) : ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileException::FromOpenErrno(errno, path);
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw FileException(FileException::accessDenied, path);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileException(FileException::invalidFile, path);
    }

    if (S_ISREG(st.st_mode)) {
        if (st.st_size == 0)
            return;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    } else {
        // A pipe or device has no size to look at: an immediate end is empty.
        char first;
        if (!file.getChar(&first)) {
            if (file.error() != QFileDevice::NoError)
                throw FileException(FileException::hardIO, path);
            return;
        }
        file.ungetChar(first);
    }

    RcpBookList loaded;
    Archive ar(file, Archive::load);
    ar.SetPathName(path);
    ar.SetMemoryLimit(options.memoryLimit >= 0 ? options.memoryLimit : MemoryBudget::Available());
    // Every megabyte read, the heap's fresh part is marked for huge pages
    // before the records are written into it.
    const ProgressHook& progress = options.progress;
    ar.SetProgressHook(
        [&progress](qint64 done, qint64 total) {
            HeapGrowth::AdviseHugePages();
            return !progress || progress(done, total);
        },
        S_ISREG(st.st_mode) ? qint64(st.st_size) : -1);
    LoadCollection(ar, loaded);
    AppendBooks(books, loaded);
}

void WriteCollectionFile(const QString& path, const RcpBookList& books, const CollectionWriteOptions& options)
{
    OutputFile file(path, options.calls ? *options.calls : FileSystemCalls::System());
    file.KeepBackups(options.backups);
    if (options.heldLockFd >= 0)
        file.UseHeldLock(options.heldLockFd);
    if (options.expected)
        file.ExpectOld(*options.expected);
    Archive ar(file.Open(), Archive::store);
    ar.SetPathName(path);
    if (options.progress)
        ar.SetProgressHook(options.progress, EstimateFileSize(books));
    StoreCollection(ar, books);
    file.Commit();
    if (options.written)
        *options.written = file.Written();
}
