#pragma once

// Small helpers the model tests share: collections built in a line, trees
// printed in a line, and collection bytes read and written in memory.

#include "storage/Archive.h"
#include "storage/CollectionFile.h"
#include "storage/DocumentErrors.h"
#include "model/RcpBook.h"

#include <QBuffer>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Bytes from hex digits, spaces allowed: Hex("54 56 4C 00").
inline QByteArray Hex(const char* digits)
{
    return QByteArray::fromHex(QByteArray(digits).replace(' ', ""));
}

inline RcpBookNode* AddBook(RcpBookList& list, const QString& name)
{
    RcpBookNode* book = list.InsertNew(nullptr, false);
    book->m_strName = name;
    return book;
}

inline RecipeNode* AddRecipe(RcpBook& book, const QString& name, qint16 rating = 0)
{
    RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
    recipe->m_strName = name;
    recipe->m_nRating = rating;
    return recipe;
}

template <class T>
QStringList Names(const RcpList<T>& list)
{
    QStringList names;
    for (const RcpNode<T>* node = list.m_pHead; node; node = node->m_pNext)
        names << node->m_strName;
    return names;
}

// A book as "Name[chapter,chapter|recipe,recipe]", a recipe as its name, with
// ":rating" when the rating is not 0.
inline QString Dump(const RcpBook& book)
{
    QStringList chapters;
    for (const RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext)
        chapters << Dump(*c);
    QStringList recipes;
    for (const RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext)
        recipes << (r->m_nRating ? r->m_strName + ':' + QString::number(r->m_nRating) : r->m_strName.ToString());
    return book.m_strName + '[' + chapters.join(',') + '|' + recipes.join(',') + ']';
}

inline QString Dump(const RcpBookList& books)
{
    QStringList parts;
    for (const RcpBookNode* b = books.m_pHead; b; b = b->m_pNext)
        parts << Dump(*b);
    return parts.join(' ');
}

// Every link rule of a list: the head's m_pPrev is the tail, the tail's
// m_pNext is null, neighbours point at each other, owners and count agree.
template <class T>
bool ListIsSound(const RcpList<T>& list)
{
    if (!list.m_pHead)
        return list.m_nCount == 0;
    qint32 count = 0;
    const RcpNode<T>* prev = nullptr;
    for (const RcpNode<T>* node = list.m_pHead; node; node = node->m_pNext) {
        if (node->m_pOwner != &list || (prev && node->m_pPrev != prev))
            return false;
        prev = node;
        if (++count > list.m_nCount)
            return false;
    }
    return count == list.m_nCount && list.m_pHead->m_pPrev == prev;
}

inline QByteArray SaveToBytes(RcpBookList& books)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Archive ar(buffer, Archive::store);
    SerializeCollection(ar, books);
    return buffer.data();
}

// Reads bytes into books; returns the message the user would see, or an
// empty string when the collection loaded.
inline QString LoadFromBytes(const QByteArray& bytes, RcpBookList& books)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        Archive ar(buffer, Archive::load);
        SerializeCollection(ar, books);
    } catch (...) {
        return DescribeOpenFailure(std::current_exception());
    }
    return QString();
}

// A named pipe with its reading end open, so a writer neither blocks nor
// fails; what was written is read back without waiting.
class FifoReader
{
public:
    explicit FifoReader(const QString& path) : m_path(QFile::encodeName(path))
    {
        if (::mkfifo(m_path.constData(), 0600) == 0)
            m_fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
    }
    ~FifoReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool StillAPipe() const
    {
        struct stat st;
        return ::lstat(m_path.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }
    QByteArray ReadAvailable()
    {
        QByteArray bytes;
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(m_fd, chunk, sizeof chunk)) > 0)
            bytes.append(chunk, n);
        return bytes;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};
