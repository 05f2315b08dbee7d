// A window's save of a collection it opened: the chunks after the last book
// that this program does not know but may keep go into every save, and the
// pictures read from then on from the file just written, also where that
// file was written over in place.

#include "document/DocumentFiles.h"
#include "document/TarvelDoc.h"
#include "model/Crc32.h"
#include "storage/CollectionExtension.h"
#include "storage/CollectionFile.h"
#include "storage/FileSystemCalls.h"
#include "storage/OutputFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace CollectionExtension;

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed) ^ (i >> 7));
    return bytes;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray MakeChunk(const QByteArray& type, const QByteArray& payload)
{
    const quint32 code = quint32(quint8(type[0])) << 24 | quint32(quint8(type[1])) << 16
        | quint32(quint8(type[2])) << 8 | quint32(quint8(type[3]));
    QByteArray out = type;
    for (quint32 v : {quint32(payload.size()), ChunkCrc(code, Crc32(payload.constData(), payload.size()), payload.size())})
        for (int i = 0; i < 4; ++i)
            out.append(char(v >> (8 * i)));
    return out + payload;
}

// Two recipes, the first with two pictures, the second with one.
void Fill(RcpBookList& books)
{
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Выпечка");
    for (int r = 0; r < 2; ++r) {
        RecipeNode* recipe = book->m_recipes.InsertNew(nullptr, false);
        recipe->m_strName = r ? QStringLiteral("Блины") : QStringLiteral("Пирог");
        RcpRecipeExtras extras;
        for (int p = 0; p < 2 - r; ++p)
            extras.m_pictures.push_back(RcpPicture::FromBytes("image/jpeg", Pattern(5000 + 700 * p, 3 * r + p)));
        recipe->SetExtras(&extras);
    }
}

// Every picture's bytes, in file order; a picture that does not read is empty.
QList<QByteArray> Pictures(const RcpBookList& books)
{
    QList<QByteArray> out;
    for (const RecipeNode* r = books.m_pHead->m_recipes.m_pHead; r; r = r->m_pNext)
        if (r->GetExtras())
            for (const RcpPicture& picture : r->GetExtras()->m_pictures)
                out << picture.Bytes();
    return out;
}

// The chunks a save of the file at path keeps, as type and payload.
QStringList KeptIn(const QString& path)
{
    RcpBookList books;
    KeptChunks kept;
    CollectionReadOptions options;
    options.kept = &kept;
    ReadCollectionFile(path, books, options);
    QStringList out;
    for (const KeptChunk& k : kept) {
        QByteArray payload(qsizetype(k.chunk.length), Qt::Uninitialized);
        if (!k.source->ReadAt(k.chunk.offset, payload.data(), payload.size()))
            payload = "<unreadable>";
        const char type[4] = {char(k.chunk.type >> 24), char(k.chunk.type >> 16), char(k.chunk.type >> 8),
                              char(k.chunk.type)};
        out << QString::fromLatin1(QByteArray(type, 4) + ' ' + payload);
    }
    return out;
}

// Saves where no new file can be made beside the old one, as in a folder
// the user may not write: the old file is written over in place.
class NoNewFiles : public FileSystemCalls
{
public:
    int Open(const char* path, int flags, mode_t mode) override
    {
        if ((flags & O_TMPFILE) == O_TMPFILE || QByteArray(path).endsWith(OutputFile::kTempSuffix)) {
            errno = EACCES;
            return -1;
        }
        return FileSystemCalls::Open(path, flags, mode);
    }
};

ino_t InodeOf(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

ino_t InodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class TestDocumentFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void keepsChunksItDoesNotKnow_data();
    void keepsChunksItDoesNotKnow();
    void picturesFollowTheSave_data();
    void picturesFollowTheSave();

private:
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    QList<QByteArray> m_pictures;
};

void TestDocumentFiles::init()
{
    RcpBookList books;
    Fill(books);
    m_pictures = Pictures(books);
    WriteCollectionFile(Path("cakes.tvl"), books);
}

void TestDocumentFiles::keepsChunksItDoesNotKnow_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("kept");
    QTest::newRow("ancillary, safe to copy") << QByteArray("ntsx") << true;
    QTest::newRow("ancillary, not safe to copy") << QByteArray("ntsX") << false;
    QTest::newRow("critical") << QByteArray("NTSx") << false;
}

void TestDocumentFiles::keepsChunksItDoesNotKnow()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, kept);
    // Another program's chunk just before the end chunk.
    const QByteArray file = ReadAll(Path("cakes.tvl"));
    WriteAll(Path("other.tvl"), file.left(file.size() - kEndChunkSize) + MakeChunk(type, "notes of another program")
                 + file.right(kEndChunkSize));
    const QStringList expected =
        kept ? QStringList{QString::fromLatin1(type + " notes of another program")} : QStringList();

    CTarvelDoc doc;
    QVERIFY(DocumentFiles::Load(doc, Path("other.tvl")).Succeeded());
    // Changed, and with a record more, it keeps them in every save.
    doc.m_books.m_pHead->m_recipes.m_pHead->m_strName = QStringLiteral("Пирог с вишней");
    doc.m_books.m_pHead->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Оладьи");
    for (const char* name : {"saved.tvl", "again.tvl"}) {
        const DocumentFiles::Outcome saved = DocumentFiles::Save(doc, Path(name));
        QVERIFY(saved.Succeeded());
        DocumentFiles::Saved(doc, saved);
        QCOMPARE(KeptIn(Path(name)), expected);
    }
    // What they say of the records is not this program's to check: the
    // records read as written.
    CTarvelDoc reread;
    const DocumentFiles::Outcome read = DocumentFiles::Load(reread, Path("again.tvl"));
    QCOMPARE(read.warning, QString());
    QCOMPARE(Pictures(reread.m_books), m_pictures);
    QCOMPARE(reread.m_books.m_pHead->m_recipes.m_nCount, 3);
}

void TestDocumentFiles::picturesFollowTheSave_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("file replaced") << false;
    QTest::newRow("file written over in place") << true;
}

void TestDocumentFiles::picturesFollowTheSave()
{
    QFETCH(bool, inPlace);
    CTarvelDoc doc;
    QVERIFY(DocumentFiles::Load(doc, Path("cakes.tvl")).Succeeded());
    // The first recipe loses its first picture, so the others move, and the
    // second gains one that is in memory.
    auto& first = doc.m_books.m_pHead->m_recipes.m_pHead->m_pExtras->m_pictures;
    first.erase(first.begin());
    m_pictures.removeFirst();
    const QByteArray added = Pattern(3000, 9);
    doc.m_books.m_pHead->m_recipes.m_pHead->m_pNext->m_pExtras->m_pictures.push_back(
        RcpPicture::FromBytes("image/png", added));
    m_pictures << added;

    NoNewFiles noNewFiles;
    if (inPlace)
        FileSystemCalls::SetSystem(&noNewFiles);
    const DocumentFiles::Outcome saved = DocumentFiles::Save(doc, Path("cakes.tvl"));
    FileSystemCalls::SetSystem(nullptr);
    QVERIFY(saved.Succeeded());
    DocumentFiles::Saved(doc, saved);
    QCOMPARE(Pictures(doc.m_books), m_pictures);
    // They read from the version written, not the one they were read from.
    for (const RecipeNode* r = doc.m_books.m_pHead->m_recipes.m_pHead; r; r = r->m_pNext)
        for (const RcpPicture& picture : r->GetExtras()->m_pictures)
            QCOMPARE(InodeOf(picture.Source()->Descriptor()), InodeOf(Path("cakes.tvl")));

    // That file goes too; another save still has every picture.
    QVERIFY(QFile::remove(Path("cakes.tvl")));
    const DocumentFiles::Outcome again = DocumentFiles::Save(doc, Path("moved.tvl"));
    QVERIFY(again.Succeeded());
    DocumentFiles::Saved(doc, again);
    CTarvelDoc reread;
    QVERIFY(DocumentFiles::Load(reread, Path("moved.tvl")).Succeeded());
    QCOMPARE(Pictures(reread.m_books), m_pictures);
}

QTEST_GUILESS_MAIN(TestDocumentFiles)
#include "tst_document_files.moc"
