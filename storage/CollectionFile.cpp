#include "storage/CollectionFile.h"

#include "storage/ArchiveException.h"
#include "storage/CollectionBuilder.h"
#include "storage/CollectionReader.h"
#include "storage/CollectionWriterSink.h"
#include "storage/CollectionSink.h"
#include "storage/ExtensionWriter.h"
#include "storage/FileByteSource.h"
#include "storage/FileException.h"
#include "storage/FileSystemCalls.h"
#include "storage/HeapGrowth.h"
#include "storage/MemoryBudget.h"
#include "storage/OutputFile.h"
#include "storage/SavedPlaces.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

void TellLosses(const CollectionExtension::Losses& losses, const QString& path, const CollectionReadOptions& options)
{
    if (options.warning)
        *options.warning = CollectionExtension::DescribeLosses(losses, QFileInfo(path).fileName());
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
        for (const RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext) {
            size += text(r->m_strName) + text(r->m_strIngredients) + text(r->m_strMethod) + text(r->m_strNotes) + 2;
            if (const RcpRecipeExtras* extras = r->GetExtras())
                for (const RcpPicture& picture : extras->m_pictures)
                    size += picture.Size();
        }
    }
    return size;
}

// Opens the collection file at path and runs read on it; a zero-length file,
// or a pipe that ends at once, is an empty collection and is not read.
// building: the records read stay, so the heap they grow into is advised.
void ReadFile(const QString& path, const CollectionReadOptions& options, bool building,
              const std::function<void(Archive&)>& read)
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

    Archive ar(file, Archive::load);
    ar.SetPathName(path);
    // Kept open on this version for the pictures, which are read when shown.
    if (S_ISREG(st.st_mode))
        ar.SetSource(FileByteSource::Duplicate(fd, st.st_size));
    ar.SetMemoryLimit(options.memoryLimit >= 0 ? options.memoryLimit : MemoryBudget::Available());
    // A read that keeps one record at a time fills small text blocks again
    // and again; one that builds the records puts all texts in one block.
    if (!building)
        ar.SetTextBlockSize(Archive::kBufferSize);
    // Every megabyte read, the heap's fresh part is marked for huge pages
    // before the records are written into it.
    const ProgressHook& progress = options.progress;
    ar.SetProgressHook(
        [&progress, building](qint64 done, qint64 total) {
            if (building)
                HeapGrowth::AdviseHugePages();
            return !progress || progress(done, total);
        },
        S_ISREG(st.st_mode) ? qint64(st.st_size) : -1);
    read(ar);
}

} // namespace

CollectionExtension::Losses LoadCollection(Archive& ar, RcpBookList& books, CollectionExtension::KeptChunks* kept)
{
    CollectionBuilder builder(books);
    CollectionReader reader(ar, builder);
    reader.ChargeRecords(CollectionBuilder::kBookCost, CollectionBuilder::kRecipeCost);
    reader.KeepUnknownChunks(kept);
    reader.ReadCollection();
    return reader.Losses();
}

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
    CollectionBuilder builder(book);
    CollectionReader reader(ar, builder);
    reader.ChargeRecords(CollectionBuilder::kBookCost, CollectionBuilder::kRecipeCost);
    reader.ReadBook();
}

void WriteBookRecord(Archive& ar, const RcpBook& book)
{
    CollectionWriterSink writer(ar);
    SendBook(book, writer);
}

void StoreCollection(Archive& ar, const RcpBookList& books, const CollectionExtension::KeptChunks* kept,
                     SavedPlaces* placed)
{
    CollectionWriterSink writer(ar);
    SendCollection(books, writer);
    WriteExtension(ar, books, kept, placed);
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
    RcpBookList loaded;
    CollectionExtension::Losses losses;
    CollectionExtension::KeptChunks kept;
    ReadFile(path, options, true, [&](Archive& ar) { losses = LoadCollection(ar, loaded, options.kept ? &kept : nullptr); });
    AppendBooks(books, loaded);
    if (options.kept)
        *options.kept = std::move(kept);
    TellLosses(losses, path, options);
}

void ReadCollectionFile(const QString& path, CollectionSink& sink, const CollectionReadOptions& options)
{
    try {
        ReadFile(path, options, false, [&](Archive& ar) {
            CollectionReader reader(ar, sink);
            reader.LimitEachRecord(options.memoryLimit >= 0 ? options.memoryLimit : MemoryBudget::Available());
            reader.ReadCollection();
            TellLosses(reader.Losses(), path, options);
        });
    } catch (const CollectionSink::Stop&) {
    }
}

void WriteCollectionFile(const QString& path, const RcpBookList& books, const CollectionWriteOptions& options)
{
    WriteCollectionFile(
        path, [&](Archive& ar) { StoreCollection(ar, books, options.kept, options.placed); }, EstimateFileSize(books),
        options);
}

void WriteCollectionFile(const QString& path, const std::function<void(Archive&)>& store, qint64 sizeGuess,
                         const CollectionWriteOptions& options)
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
        ar.SetProgressHook(options.progress, sizeGuess);
    store(ar);
    ar.Flush();
    file.Commit();
    if (options.written)
        *options.written = file.Written();
    if (options.placed)
        options.placed->SetSource(file.WrittenBytes());
}
