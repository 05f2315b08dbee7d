#include "model/CollectionFile.h"

#include "model/Archive.h"
#include "model/FileException.h"
#include "model/OutputFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[4] = {'T', 'V', 'L', '\0'};
constexpr quint8 kVersion = 1;
constexpr qint64 kMinBookBytes = 1 + 4 + 4;

void LoadCollection(Archive& ar, RcpBookList& books)
{
    char magic[4];
    ar.Read(magic, sizeof magic);
    ar.ReadByte(); // the version: every value is accepted
    // Anything else than "TVL" and a zero byte is no collection: nothing is read.
    if (std::memcmp(magic, kMagic, sizeof magic) != 0)
        return;
    const qint32 count = qint32(ar.ReadDWord());
    ar.CheckCount(count, kMinBookBytes);
    for (qint32 i = 0; i < count; ++i)
        books.InsertNew(nullptr, false)->Serialize(ar);
}

void AppendBooks(RcpBookList& target, RcpBookList& source)
{
    while (RcpBookNode* book = source.m_pHead)
        target.MoveIn(book, nullptr, false);
}

} // namespace

void StoreCollection(Archive& ar, const RcpBookList& books)
{
    ar.Write(kMagic, sizeof kMagic);
    ar.WriteByte(kVersion);
    ar.WriteDWord(quint32(books.m_nCount));
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        book->Store(ar);
    ar.Flush();
}

void SerializeCollection(Archive& ar, RcpBookList& books)
{
    if (ar.IsStoring())
        StoreCollection(ar, books);
    else
        LoadCollection(ar, books);
}

void ReadCollectionFile(const QString& path, RcpBookList& books)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened here rather than by QFile so the cause of a failure is known.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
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
    LoadCollection(ar, loaded);
    AppendBooks(books, loaded);
}

void WriteCollectionFile(const QString& path, const RcpBookList& books)
{
    OutputFile file(path);
    Archive ar(file.Open(), Archive::store);
    ar.SetPathName(path);
    StoreCollection(ar, books);
    file.Commit();
}
