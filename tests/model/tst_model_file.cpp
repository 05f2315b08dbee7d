/*
 * Checks how a recipe collection is turned into bytes and back, and what a failed save or read
 * leaves behind on disk and in memory. Byte strings written out by hand are loaded into a book
 * list, then dumped as text or saved again, and compared with the expected bytes, dump or user
 * message. Tests that create files use a fresh temporary folder, and a save can be given a
 * subclass of the system call layer that makes one step fail. Together the saving tests pin down
 * an order: write a hidden temporary file, sync it, close it, rename it over the target, then sync
 * the folder.
 */
#include "ModelFixtures.h"

#include "model/ArchiveException.h"
#include "model/CodePage1251.h"
#include "model/FileException.h"
#include "model/FileSystemCalls.h"
#include "model/OutputFile.h"
#include "model/TextExport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Four magic bytes, a version byte and a little-endian count of one book make the first 9 bytes.
// Book "A" follows with no chapters and one recipe "B", which has three empty texts and the 16-bit
// rating FEFF, which is -2. The tests that cut this array short rely on these offsets.
const QByteArray kExample26 = Hex("54564C00 01 01000000 0141 00000000 01000000 0142 00 00 00 FEFF");
const QByteArray kEmpty9 = Hex("54564C00 01 00000000");

// A device that cannot tell its size, like a pipe.
class PipeDevice : public QIODevice
{
public:
    // The device opens itself, so a test can hand it to an Archive straight away.
    explicit PipeDevice(const QByteArray& data) : m_data(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    // At the end of the data n becomes 0, so a reader that asks for more gets nothing instead of
    // an error and has to notice the shortage itself.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_data.size() - m_pos));
        memcpy(data, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qsizetype m_pos = 0;
};

// A chain of books, each the only chapter of the one before.
QByteArray NestedFile(int levels)
{
    QByteArray bytes = Hex("54564C00 01 01000000");
    // Every level costs 9 bytes: an outer book takes 5 before its chapter and 4 after it, the
    // innermost takes 9 at once. Two levels give 9 + 5 + 9 + 4 = 27 bytes, which is 9 + 2 * 9.
    bytes.reserve(bytes.size() + qsizetype(levels) * 9);
    // An empty name and a count of one chapter. The recipe count cannot follow here, because the
    // chapter's own bytes stand in between.
    const QByteArray open = Hex("00 01000000");
    const QByteArray close = Hex("00 00000000 00000000");
    for (int i = 1; i < levels; ++i)
        bytes += open;
    bytes += close;
    // The recipe counts still owed by the outer books, each zero, from the inside out.
    for (int i = 1; i < levels; ++i)
        bytes += Hex("00000000");
    return bytes;
}

// Follows the first chapter at each level only, so it gives the full depth just for chains such as
// NestedFile builds. It loops instead of recursing because the chains get a million levels deep.
int Depth(const RcpBookList& books)
{
    int depth = 0;
    for (const RcpBookNode* b = books.m_pHead; b; b = b->m_chapters.m_pHead)
        ++depth;
    return depth;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // The marker text differs from the bytes the tests compare with, so a file that has vanished
    // is not mistaken for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper, not from the test that called it. The test is marked as
    // failed but runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The message a save shows, or an empty string when it succeeded.
QString SaveMessage(const QString& path, const RcpBookList& books, FileSystemCalls* calls = nullptr)
{
    try {
        CollectionWriteOptions options;
        options.calls = calls;
        WriteCollectionFile(path, books, options);
    } catch (...) {
        // The exception is turned into text while it is still being handled, since
        // std::current_exception gives nothing once the catch block has ended.
        return DescribeSaveFailure(std::current_exception());
    }
    return QString();
}

QString OpenMessage(const QString& path, RcpBookList& books, const CollectionReadOptions& options = {})
{
    try {
        ReadCollectionFile(path, books, options);
    } catch (...) {
        return DescribeOpenFailure(std::current_exception());
    }
    return QString();
}

// System calls of which one fails with the given error, as a full or broken
// disk, a vanished folder or a foreign mount would make it fail.
class FailingCalls : public FileSystemCalls
{
public:
    // The value none lets every call through, which leaves the class as a plain observer of the
    // folder during a save.
    enum Call { none, dataSync, close, rename, syncFolder, createTemporary };
    FailingCalls(Call call, int error) : m_call(call), m_error(error) {}

    QStringList m_folderDuringSave; // what the folder held when the data was synced

    int Open(const char* path, int flags, mode_t mode) override
    {
        // Fails only for names with the temporary suffix. Opening the target itself still works,
        // which is what the fallback to writing in place depends on.
        if (m_call == createTemporary && QByteArray(path).endsWith(OutputFile::kTempSuffix))
            return Fail();
        return FileSystemCalls::Open(path, flags, mode);
    }
    int DataSync(int fd) override
    {
        char link[64];
        // DataSync gets only a descriptor, so the name of the file behind it is looked up through
        // the /proc link of that descriptor.
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        // The hidden filter is needed because the temporary file's name starts with a dot. The
        // list is taken before the sync can fail, and a later sync would overwrite it.
        m_folderDuringSave = QFileInfo(QFileInfo(link).symLinkTarget()).dir().entryList(QDir::Files | QDir::Hidden);
        return m_call == dataSync ? Fail() : FileSystemCalls::DataSync(fd);
    }
    int Close(int fd) override
    {
        // The descriptor is really closed before a failure is reported, so the simulated error
        // does not leak it.
        const int closed = FileSystemCalls::Close(fd);
        return m_call == close ? Fail() : closed;
    }
    int Rename(const char* from, const char* to) override
    {
        // A refused rename never reaches the real call, so the target keeps its old bytes.
        return m_call == rename ? Fail() : FileSystemCalls::Rename(from, to);
    }
    int SyncFolder(int fd) override { return m_call == syncFolder ? Fail() : FileSystemCalls::SyncFolder(fd); }

private:
    int Fail()
    {
        // Fails as the system calls do, with -1 and the reason in errno, from which the shown
        // message follows.
        errno = m_error;
        return -1;
    }
    Call m_call;
    int m_error;
};

// Expected when the bytes end too soon or the magic does not match. The other message is for a
// wide marker nested in a wide length and for collections over the memory bound.
const QString kEarlyEnd = "Unexpected file format.";
const QString kFailedOpen = "Failed to open document.";

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot it is named after, which then runs once per row and reads its columns with QFETCH.
class TestModelFile : public QObject
{
    Q_OBJECT

private slots:
    void exampleReadsAndWritesBack()
    {
        RcpBookList books;
        QCOMPARE(LoadFromBytes(kExample26, books), QString());
        // A dump shows a book as name[chapters|recipes], and here a recipe's rating after a colon.
        QCOMPARE(Dump(books), QString("A[|B:-2]"));
        QCOMPARE(SaveToBytes(books), kExample26);

        RcpBookList none;
        QCOMPARE(SaveToBytes(none), kEmpty9);
        QCOMPARE(LoadFromBytes(kEmpty9, none), QString());
        QCOMPARE(none.m_nCount, 0);
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // empty: loads
        QTest::addColumn<QString>("dump");

        // A version byte other than the 1 that is written on saving still loads, and the data is
        // read in the same layout.
        QTest::newRow("version 7") << Hex("54564C00 07 01000000 0141 00000000 01000000 0142 00 00 00 FEFF")
                                   << QString() << "A[|B:-2]";
        QTest::newRow("rating 5 kept") << Hex("54564C00 01 01000000 0141 00000000 01000000 0142 00 00 00 0500")
                                       << QString() << "A[|B:5]";
        QTest::newRow("trailing bytes ignored") << kExample26 + "garbage" << QString() << "A[|B:-2]";
        // The chapter count is -1 and the recipe count is the lowest 32-bit value. Both act as
        // zero, so nothing may loop or reserve memory by them as unsigned numbers.
        QTest::newRow("negative counts read nothing")
            << Hex("54564C00 01 01000000 0141 FFFFFFFF 00000080") << QString() << "A[|]";
        QTest::newRow("negative book count") << Hex("54564C00 01 FFFFFFFF 0141") << QString() << "";

        // Nothing but a collection opens: a file that does not start with
        // "TVL" and a zero byte is no empty collection to be saved over.
        const QByteArray magic = Hex("54564C00");
        // Starts at 1 because a file of no bytes at all counts as an empty collection, which
        // zeroLengthFileIsEmpty covers. Even the whole magic is refused when nothing follows it.
        for (int n = 1; n <= 4; ++n) {
            QTest::addRow("%d magic bytes", n) << magic.left(n) << kEarlyEnd << "";
            QTest::addRow("%d other bytes", n) << QByteArray(n, 'x') << kEarlyEnd << "";
        }
        for (int n = 5; n <= 8; ++n) {
            // Cuts the header in the version byte's wake: 5 bytes have no count, and 8 have three
            // of its four bytes.
            QTest::addRow("%d bytes after magic", n) << Hex("54564C00 01 000000").left(n) << kEarlyEnd << "";
            QTest::addRow("%d other bytes", n) << QByteArray(n, 'x') << kEarlyEnd << "";
        }
        QTest::newRow("magic TVL 01") << Hex("54564C01 01 00000000") << kEarlyEnd << "";
        QTest::newRow("magic TVX 00") << Hex("54565800 01 00000000") << kEarlyEnd << "";
        QTest::newRow("magic in lower case") << Hex("74766C00 01 00000000") << kEarlyEnd << "";
        QByteArray random(4096, Qt::Uninitialized);
        // A fixed seed gives the same bytes in each run, so a failure can be repeated. The range
        // is filled as 1024 numbers of 32 bits.
        QRandomGenerator(1251).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        random[0] = 'R'; // whatever the seed gives, not the magic
        QTest::newRow("4096 random bytes") << random << kEarlyEnd << "";
        // 24 bytes hold everything up to the rating, and 25 hold its first byte too. Neither may
        // load with a rating made up for the missing part.
        QTest::newRow("ends inside a recipe") << kExample26.left(24) << kEarlyEnd << "";
        QTest::newRow("ends inside a rating") << kExample26.left(25) << kEarlyEnd << "";
        // Two books are promised and one complete book is there, so the first parses well before
        // the shortage shows.
        QTest::newRow("count past the end") << Hex("54564C00 01 02000000 0141 00000000 00000000") << kEarlyEnd << "";
        // The count is 2147483647 with a single byte left.
        QTest::newRow("huge count") << Hex("54564C00 01 FFFFFF7F 00") << kEarlyEnd << "";
        QTest::newRow("huge recipe count") << Hex("54564C00 01 01000000 00 00000000 FFFFFF7F") << kEarlyEnd << "";
        // A length byte of FF says that a 16-bit length follows, and FFFF there says that a 32-bit
        // one follows. This length claims far more than the one byte present.
        QTest::newRow("32-bit length past the end") << Hex("54564C00 01 01000000 FF FFFF FFFFFFFF 41") << kEarlyEnd << "";
        QTest::newRow("16-bit length past the end") << Hex("54564C00 01 01000000 FF FDFF 41") << kEarlyEnd << "";
        QTest::newRow("wide length past the end") << Hex("54564C00 01 01000000 FF FEFF FF FFFF FFFFFFFF") << kEarlyEnd << "";
        // FFFE in place of the 16-bit length marks wide text, whose length then counts 16-bit
        // units. Two units need 4 bytes and only 2 are there.
        QTest::newRow("wide text cut short") << Hex("54564C00 01 01000000 FF FEFF 02 4100") << kEarlyEnd << "";
        // After a wide marker a plain length must come. A second marker is malformed rather than
        // cut short, hence the other message.
        QTest::newRow("wide marker inside a wide length") << Hex("54564C00 01 01000000 FF FEFF FF FEFF 00 00000000 00000000") << kFailedOpen << "";

        // Longer prefix forms than the writer uses, and the wide form.
        QTest::newRow("16-bit prefix") << Hex("54564C00 01 01000000 FF 0300 414243 00000000 00000000")
                                       << QString() << "ABC[|]";
        QTest::newRow("32-bit prefix") << Hex("54564C00 01 01000000 FF FFFF 03000000 414243 00000000 00000000")
                                       << QString() << "ABC[|]";
        // Two units, 0421 and 043F, with the low byte first.
        QTest::newRow("wide string") << Hex("54564C00 01 01000000 FF FEFF 02 2104 3F04 00000000 00000000")
                                     << QString() << "Сп[|]";
        // The length after the wide marker uses the same steps as for 8-bit text: FF, then 0100
        // for one unit.
        QTest::newRow("wide with 16-bit count") << Hex("54564C00 01 01000000 FF FEFF FF 0100 4100 00000000 00000000")
                                                << QString() << "A[|]";
        QTest::newRow("1251 text") << Hex("54564C00 01 01000000 04 C1EEF0F9 00000000 00000000")
                                   << QString() << "Борщ[|]";

        // Chapters come before a book's recipes and keep order and depth.
        QTest::newRow("nesting")
            << Hex("54564C00 01 02000000"
                   "0141 02000000"
                   "  0143 01000000"
                   "    0144 00000000 01000000 0172 000000 0000"
                   "    00000000"
                   "  0145 00000000 00000000"
                   "  01000000 0161 000000 0000"
                   "0142 00000000 00000000")
            << QString() << "A[C[D[|r]|],E[|]|a] B[|]";
    }

    // Each row goes through three sources, bytes in memory, a file on disk and a device of unknown
    // size, and has to give the same message from all of them.
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QString, dump);
        RcpBookList books;
        QCOMPARE(LoadFromBytes(bytes, books), message);
        if (message.isEmpty())
            QCOMPARE(Dump(books), dump);

        // Read from a file the same way; a device that cannot tell its size too.
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        RcpBookList fromFile;
        QString fileMessage;
        try {
            ReadCollectionFile(path, fromFile);
        } catch (...) {
            fileMessage = DescribeOpenFailure(std::current_exception());
        }
        QCOMPARE(fileMessage, message);
        // On failure the list has to be empty, even when some books were read before the error.
        QCOMPARE(Dump(fromFile), message.isEmpty() ? dump : QString());

        // Without a known size a count cannot be held against the bytes that remain, yet rows such
        // as "huge count" have to end with the same message.
        PipeDevice pipe(bytes);
        RcpBookList fromPipe;
        QString pipeMessage;
        try {
            Archive ar(pipe, Archive::load);
            SerializeCollection(ar, fromPipe);
        } catch (...) {
            pipeMessage = DescribeOpenFailure(std::current_exception());
        }
        QCOMPARE(pipeMessage, message);
    }

    void lengthPrefix_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("0") << 0 << Hex("00");
        QTest::newRow("254") << 254 << Hex("FE");
        QTest::newRow("255") << 255 << Hex("FF FF00");
        QTest::newRow("65533") << 65533 << Hex("FF FDFF");
        // 65534 would fit in 16 bits, but there FFFE marks wide text and FFFF the 32-bit form. So
        // 65533 is the longest length in the 16-bit form.
        QTest::newRow("65534") << 65534 << Hex("FF FFFF FEFF0000");
        // 70000 is 0x11170, stored as 70 11 01 00.
        QTest::newRow("70000") << 70000 << Hex("FF FFFF 70110100");
    }

    void lengthPrefix()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, prefix);
        RcpBookList books;
        AddBook(books, QString(length, QChar(0x0416))); // Ж, one byte in the file
        const QByteArray bytes = SaveToBytes(books);
        // The first book's name starts right after the 9-byte header.
        QCOMPARE(bytes.mid(9, prefix.size()), prefix);
        // The last 8 bytes are the book's two zero counts, for chapters and recipes. With length
        // 255 the file has 9 + 3 + 255 + 8 = 275 bytes.
        QCOMPARE(bytes.size(), 9 + prefix.size() + length + 8);
        RcpBookList back;
        QCOMPARE(LoadFromBytes(bytes, back), QString());
        QCOMPARE(back.m_pHead->m_strName, books.m_pHead->m_strName);
    }

    // Every byte value comes back as the same byte; texts the code page cannot
    // hold are written whole in the wide form and come back unchanged.
    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("1251 text stays 8-bit") << QString("Щи €") << Hex("04 D9E82088");
        QTest::newRow("u umlaut goes wide") << QString("ü") << Hex("FF FEFF 01 FC00");
        // One character outside the basic plane is the two units D83C and DF72, so the stored
        // length is 2 and not 1.
        QTest::newRow("pair of surrogates") << QString::fromUtf8("\xF0\x9F\x8D\xB2") << Hex("FF FEFF 02 3CD8 72DF");
        // Half a pair is not valid Unicode text. It survives only if the units are written as they
        // are, without a converter that would replace it.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << Hex("FF FEFF 01 00D8");
    }

    void textsRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, stored);
        RcpBookList books;
        AddRecipe(*AddBook(books, "b"), "r")->m_strNotes = text;
        const QByteArray bytes = SaveToBytes(books);
        // The text sits behind the book's and the recipe's names, so it is searched for instead of
        // being read at a fixed offset.
        QVERIFY(bytes.contains(stored));
        RcpBookList back;
        QCOMPARE(LoadFromBytes(bytes, back), QString());
        QCOMPARE(back.m_pHead->m_recipes.m_pHead->m_strNotes, text);
    }

    void allBytesRoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        // The length 256 does not fit the one-byte form and is written as FF 0001.
        QByteArray file = Hex("54564C00 01 01000000 FF 0001") + all + Hex("00000000 00000000");
        RcpBookList books;
        QCOMPARE(LoadFromBytes(file, books), QString());
        QCOMPARE(books.m_pHead->m_strName.size(), 256);
        // Windows-1251 assigns no character to byte 98. It has to map to U+0098, since a
        // replacement character could not be turned back into the byte.
        QCOMPARE(books.m_pHead->m_strName.at(0x98), QChar(0x98));
        QCOMPARE(SaveToBytes(books), file);
        // If two bytes gave the same character, saving could not tell which one to write.
        QSet<QChar> distinct(books.m_pHead->m_strName.begin(), books.m_pHead->m_strName.end());
        QCOMPARE(distinct.size(), 256);
    }

    // Whatever depth can be saved reads back: the reader, the writer, the
    // text export, copying, sorting and deleting work without recursion.
    void nesting_data()
    {
        QTest::addColumn<int>("levels");
        QTest::newRow("1000 levels") << 1000;
        QTest::newRow("1001 levels") << 1001;
        QTest::newRow("a million levels") << 1000000;
    }

    void nesting()
    {
        QFETCH(int, levels);
        const QByteArray bytes = NestedFile(levels);
        RcpBookList books;
        QCOMPARE(LoadFromBytes(bytes, books), QString());
        QCOMPARE(Depth(books), levels);
        QCOMPARE(SaveToBytes(books), bytes);

        QBuffer text;
        text.open(QIODevice::WriteOnly);
        WriteCollectionText(text, books);
        // Each nameless book without recipes gives two line ends in the export, so the text also
        // shows that no level was left out.
        QCOMPARE(text.data(), QByteArray("\r\n\r\n").repeated(levels));

        // Copying and sorting such a tree works at any depth too.
        RcpBookList copies;
        // The copy takes the place of the outermost book and gets the levels - 1 levels below it,
        // so the depth stays the same.
        AddBook(copies, "copy")->CopyContentsFrom(*books.m_pHead);
        copies.SortByName();
        QCOMPARE(Depth(copies), levels);

        // Built by hand as deep, then saved and opened as a file.
        RcpBookList built;
        RcpBook* inner = AddBook(built, QString());
        for (int i = 1; i < levels; ++i)
            inner = AddBook(inner->m_chapters, QString());
        QTemporaryDir dir;
        WriteCollectionFile(dir.filePath("deep.tvl"), built);
        RcpBookList reopened;
        ReadCollectionFile(dir.filePath("deep.tvl"), reopened);
        QCOMPARE(Depth(reopened), levels);
    }

    // Here an empty file gives an empty collection and no message, while a file of 1 to 8 bytes is
    // refused. An exception from the read would fail the test.
    void zeroLengthFileIsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("empty.tvl");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        RcpBookList books;
        ReadCollectionFile(path, books);
        QCOMPARE(books.m_nCount, 0);
    }

    void fileErrors_data()
    {
        QTest::addColumn<QString>("path"); // relative to a fresh folder
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("message");
        // The system gives the same error, ENOENT, for a missing file and for a missing folder on
        // the way to it. The messages still differ, so this row and the next keep the two cases
        // apart.
        QTest::newRow("open missing file") << "none.tvl" << false << "%1 was not found.";
        QTest::newRow("open in missing folder") << "no/none.tvl" << false << "%1 contains an invalid path.";
        QTest::newRow("open a folder") << "folder" << false << "Access to %1 was denied.";
        QTest::newRow("save in missing folder") << "no/new.tvl" << true << "%1 contains an invalid path.";
        QTest::newRow("save over a folder") << "folder" << true << "Access to %1 was denied.";
    }

    void fileErrors()
    {
        QFETCH(QString, path);
        QFETCH(bool, save);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const QString full = dir.filePath(path);
        RcpBookList books;
        QString shown;
        try {
            if (save)
                WriteCollectionFile(full, books);
            else
                ReadCollectionFile(full, books);
            QFAIL("no error");
        } catch (...) {
            shown = save ? DescribeSaveFailure(std::current_exception())
                         : DescribeOpenFailure(std::current_exception());
        }
        // The message has to name the full path, which is known only now because the folder is new
        // for each row.
        QCOMPARE(shown, message.arg(full));
    }

    void diskFullIsReported()
    {
        // Each write to this device fails as if the disk were full. Unbuffered, the error reaches
        // the archive during the write and does not wait in QFile's buffer.
        QFile full("/dev/full");
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full");
        RcpBookList books;
        AddBook(books, "A");
        QString shown;
        try {
            Archive ar(full, Archive::store);
            SerializeCollection(ar, books);
        } catch (...) {
            shown = DescribeSaveFailure(std::current_exception());
        }
        QCOMPARE(shown, QString("Disk full while accessing /dev/full."));
    }

    // A save that fails part way leaves the old file as it was and no
    // temporary file beside it.
    void failedSaveKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        RcpBookList small;
        AddRecipe(*AddBook(small, "old"), "r");
        WriteCollectionFile(path, small);
        QFile oldFile(path);
        QVERIFY(oldFile.open(QIODevice::ReadOnly));
        const QByteArray oldBytes = oldFile.readAll();
        oldFile.close();

        RcpBookList big;
        RcpBookNode* book = AddBook(big, "new");
        // 2000 names of 100 characters make more than 200,000 bytes, well over the limit of 65,536
        // set below, so the save breaks off in the middle.
        for (int i = 0; i < 2000; ++i)
            AddRecipe(*book, QString(100, 'x'));

        // Files may not grow past 64 KiB while saving.
        rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
        // without special rights.
        limited.rlim_cur = 64 * 1024;
        // Writing past the limit sends SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with an error that the save can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString shown;
        try {
            WriteCollectionFile(path, big);
        } catch (...) {
            shown = DescribeSaveFailure(std::current_exception());
        }
        // Restored before the first comparison, because a failed QCOMPARE returns at once and
        // would leave the limit on for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(shown, QString("Disk full while accessing %1.").arg(path));
        QVERIFY(oldFile.open(QIODevice::ReadOnly));
        QCOMPARE(oldFile.readAll(), oldBytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"c.tvl"});

        // With the limit gone the same save has to succeed, so the failed attempt left nothing
        // that stands in its way.
        WriteCollectionFile(path, big);
        RcpBookList back;
        ReadCollectionFile(path, back);
        QCOMPARE(back.m_pHead->m_recipes.m_nCount, 2000);
    }

    // A target that is not a regular file is written in place, never replaced.
    void saveToPipe()
    {
        QTemporaryDir dir;
        // The reading end is opened before the save, since opening a pipe for writing does not
        // normally succeed until someone has it open for reading.
        FifoReader fifo(dir.filePath("pipe"));
        QVERIFY(fifo.IsOpen());
        RcpBookList books;
        QVERIFY(LoadFromBytes(kExample26, books).isEmpty());
        WriteCollectionFile(dir.filePath("pipe"), books);
        QVERIFY(fifo.StillAPipe());
        // The 26 bytes fit in the pipe's buffer, so the save can finish before anything is read. A
        // rename over the path would have left the pipe empty and put a regular file there.
        QCOMPARE(fifo.ReadAvailable(), kExample26);
    }

    // A failed read leaves the caller's list as it was.
    void failedReadAddsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("cut.tvl");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 20 bytes reach the length of the recipe's name but not its letter. Book "A" has been
        // read by then, so a reader that filled the caller's list directly would leave it there.
        file.write(kExample26.left(20));
        file.close();
        RcpBookList books;
        AddBook(books, "mine");
        QVERIFY_THROWS_EXCEPTION(ArchiveException, ReadCollectionFile(path, books));
        QCOMPARE(Dump(books), QString("mine[|]"));
    }

    // A failure anywhere before the new file is durably in place shows the
    // device's message and leaves the old file and no temporary file; a
    // failure after the rename still shows, as the new file may not last.
    void injectedFailures_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("sync fails") << int(FailingCalls::dataSync) << EIO
                                    << "A hardware I/O error was reported while accessing %1." << false;
        QTest::newRow("sync finds the disk full") << int(FailingCalls::dataSync) << ENOSPC << "Disk full while accessing %1." << false;
        // The old file stays, so closing has to come before the rename: an error that shows only
        // on closing must still be able to stop the replacement.
        QTest::newRow("close fails") << int(FailingCalls::close) << EIO
                                     << "A hardware I/O error was reported while accessing %1." << false;
        QTest::newRow("rename across devices") << int(FailingCalls::rename) << EXDEV
                                               << "%1 could not be replaced because it is on another file system than its folder."
                                               << false;
        // EACCES on the rename is reported, whereas EACCES on creating the temporary file leads to
        // writing in place, as readOnlyFolderWritesInPlace shows.
        QTest::newRow("rename refused") << int(FailingCalls::rename) << EACCES << "Access to %1 was denied." << false;
        QTest::newRow("folder sync fails") << int(FailingCalls::syncFolder) << EIO
                                           << "A hardware I/O error was reported while accessing %1." << true;
    }

    void injectedFailures()
    {
        QFETCH(int, call);
        QFETCH(int, error);
        QFETCH(QString, message);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        // The old file is the empty collection and the new one the example, so the bytes found
        // afterwards tell which of the two is in place.
        WriteBytes(path, kEmpty9);
        RcpBookList books;
        QVERIFY(LoadFromBytes(kExample26, books).isEmpty());

        FailingCalls calls(FailingCalls::Call(call), error);
        QCOMPARE(SaveMessage(path, books, &calls), message.arg(path));
        QCOMPARE(ReadAll(path), replaced ? kExample26 : kEmpty9);
        // Holds for the failed folder sync too, where the rename has already used up the temporary
        // file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"c.tvl"});
    }

    // While saving, the new bytes sit in a hidden file beside the target that
    // no one takes for a collection.
    void temporaryFileName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        FailingCalls calls(FailingCalls::none, 0);
        RcpBookList books;
        QCOMPARE(SaveMessage(path, books, &calls), QString());
        // The target does not exist yet, so the one entry is the temporary file. A size of 1 also
        // proves that the data was synced, as the list starts out empty.
        QCOMPARE(calls.m_folderDuringSave.size(), 1);
        const QString temp = calls.m_folderDuringSave.first();
        QVERIFY2(temp.startsWith(".c.tvl.") && temp.endsWith(OutputFile::kTempSuffix), qPrintable(temp));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"c.tvl"});
    }

    // A folder that takes no new file, with a file that may be written: the
    // file is written in place. Shown through the seam, and for real by a
    // user who may not write in the folder.
    void readOnlyFolderWritesInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        // The old file is 126 bytes long and the new collection only 21, so writing in place has
        // to cut off the old tail.
        WriteBytes(path, kExample26 + QByteArray(100, 'x'));
        RcpBookList books;
        AddBook(books, "new");
        FailingCalls calls(FailingCalls::createTemporary, EACCES);
        QCOMPARE(SaveMessage(path, books, &calls), QString());
        RcpBookList back;
        QCOMPARE(OpenMessage(path, back), QString());
        QCOMPARE(Dump(back), QString("new[|]"));
        // The reader ignores trailing bytes, so the dump above would look right with the old tail
        // still there. Only the size shows that it is gone.
        QCOMPARE(QFileInfo(path).size(), SaveToBytes(books).size());

        // Without the file itself, nothing can be saved there.
        FailingCalls noFolder(FailingCalls::createTemporary, EACCES);
        // The seam would let other.tvl itself be created. The message shows that writing in place
        // is kept for files that already exist.
        QCOMPARE(SaveMessage(dir.filePath("other.tvl"), books, &noFolder),
                 QString("Access to %1 was denied.").arg(dir.filePath("other.tvl")));

        // No one may write in the folder, but everyone may pass through it, which the child needs
        // to reach the file under another user.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        // The group gets no rights at all, so a process that still belonged to the file's group
        // would be refused here, although others may write.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther));
        // The file already holds this collection from the save above. Without a change, the last
        // comparison would pass even if the child wrote nothing.
        AddRecipe(*books.m_pHead, "r");
        // The child drops its rights for good, so the saves run in a process of their own. It
        // gives up groups before the user, because without the superuser's rights it could no
        // longer change them. Exit code 3 means that this failed.
        const pid_t child = fork();
        if (child == 0) {
            // The superuser may write anywhere: save as nobody instead.
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                _exit(3);
            const QString inPlace = SaveMessage(path, books);
            const QString other = SaveMessage(dir.filePath("other.tvl"), books);
            // The exit code carries only a number, so the messages are printed here for whoever
            // looks into a failure.
            if (!inPlace.isEmpty() || !other.startsWith("Access"))
                qWarning("%s / %s", qPrintable(inPlace), qPrintable(other));
            // _exit ends the child without running destructors or exit handlers. Otherwise the
            // child would delete the temporary folder that the parent still uses.
            _exit(inPlace.isEmpty() && other.startsWith("Access") ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Done before the checks that can return early, because the temporary folder cannot be
        // removed while its owner may not write in it.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(ReadAll(path), SaveToBytes(books));
    }

    // The saved file keeps its mode; a link keeps pointing at it; a link
    // that leads nowhere gives a message and no new file.
    void keepsModeAndLinks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        RcpBookList books;
        AddBook(books, "A");
        QCOMPARE(SaveMessage(path, books), QString());
        // Set after the first save, so the mode found later is the one carried over from the old
        // file and not the one a new file gets.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        // The target is relative and counts from the link's own folder, so the save has to resolve
        // it there and not from the working directory.
        QVERIFY(QFile::link("c.tvl", dir.filePath("link.tvl")));
        AddBook(books, "B");
        QCOMPARE(SaveMessage(dir.filePath("link.tvl"), books), QString());
        QVERIFY(QFileInfo(dir.filePath("link.tvl")).isSymLink());
        QCOMPARE(ReadAll(path), SaveToBytes(books));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type and keeps the permission bits with set-user, set-group and
        // sticky.
        QCOMPARE(int(st.st_mode & 07777), 0640);

        // Two links that point at each other never reach a file, so following them has to end with
        // an error instead of going round.
        QVERIFY(QFile::link("loop2.tvl", dir.filePath("loop1.tvl")));
        QVERIFY(QFile::link("loop1.tvl", dir.filePath("loop2.tvl")));
        QCOMPARE(SaveMessage(dir.filePath("loop1.tvl"), books),
                 QString("%1 contains an invalid path.").arg(dir.filePath("loop1.tvl")));
        QVERIFY(QFileInfo(dir.filePath("loop1.tvl")).isSymLink());
        QVERIFY(QFile::link("no/such/folder.tvl", dir.filePath("dangling.tvl")));
        QCOMPARE(SaveMessage(dir.filePath("dangling.tvl"), books),
                 QString("%1 contains an invalid path.").arg(dir.filePath("dangling.tvl")));
        // Five entries are c.tvl, link.tvl, the two loop links and dangling.tvl. QDir::System is
        // needed because Qt leaves out broken links without it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 5);
    }

    // A collection that needs more memory than the reader may take stops
    // with a message; counts that could never fit stop at once.
    void memoryBound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("message");
        QByteArray tiny = Hex("54564C00 01 01000000 00 00000000 A0860100"); // 100,000 recipes
        // Each recipe takes 8 bytes, four short texts and a rating, so the whole file is about
        // 800,000 bytes. That is less than the limit of 1,048,576, so the refusal has to come from
        // the memory the recipes take once loaded.
        for (int i = 0; i < 100000; ++i)
            tiny += Hex("0141 0142 00 00 0000");
        QTest::newRow("tiny recipes, small limit") << tiny << qint64(1 << 20) << kFailedOpen;
        QTest::newRow("tiny recipes, enough memory") << tiny << qint64(1 << 30) << QString();
        // The length is 0x01000000, or 16,777,216, and that many bytes are there. The counts after
        // the name are missing, but the bound has to stop the read first, as the message shows.
        QTest::newRow("long text") << Hex("54564C00 01 01000000 FF FFFF 00000001") + QByteArray(1 << 24, 'x')
                                   << qint64(1 << 20) << kFailedOpen;
        // Nine zero bytes are one empty book, and 100,000 of them make the 900,000 bytes.
        QTest::newRow("many empty books") << Hex("54564C00 01 A0860100") + QByteArray(900000, '\0') << qint64(1 << 20)
                                          << kFailedOpen;
    }

    void memoryBound()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        WriteBytes(path, bytes);
        CollectionReadOptions options;
        options.memoryLimit = limit;
        RcpBookList books;
        QCOMPARE(OpenMessage(path, books, options), message);
        // The rows that load hold a single book. A refused read adds none.
        QCOMPARE(books.m_nCount, message.isEmpty() ? 1 : 0);
    }

    // A sparse file that claims two thousand million books stops at once
    // with what this machine can give, instead of reading on for hours.
    void hugeSparseFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sparse.tvl");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Hex("54564C00 01 FFFFFF7F"));
        // The hole reads as zeros, so each 9 bytes are an empty book. 2,147,483,647 books need
        // about 19.3 thousand million bytes and the file has about 21.5, so comparing the count
        // with the file's size would not stop this read.
        if (!file.resize(qint64(20) << 30))
            QSKIP("no sparse files here");
        file.close();
        RcpBookList books;
        QCOMPARE(OpenMessage(path, books), kFailedOpen);
    }

    // The hook hears of the read as it goes and may stop it.
    void progressAndCancel()
    {
        RcpBookList books;
        RcpBookNode* book = AddBook(books, "b");
        for (int i = 0; i < 40000; ++i)
            AddRecipe(*book, QString(100, 'x'));
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        QList<qint64> written;
        CollectionWriteOptions writeOptions;
        writeOptions.progress = [&](qint64 done, qint64 total) {
            written << done << total;
            return true;
        };
        WriteCollectionFile(path, books, writeOptions);
        const qint64 size = QFileInfo(path).size();
        // Each call adds two numbers, so 6 entries mean at least three calls.
        QVERIFY(written.size() >= 6);
        // The first total already equals the final file size, so it has to be worked out before
        // the data is written.
        QCOMPARE(written.at(1), size);

        QList<qint64> seen;
        CollectionReadOptions options;
        options.progress = [&](qint64 done, qint64 total) {
            seen << done;
            // A total that differs from the file's size returns false, which cancels the read and
            // so fails the test.
            return total == size;
        };
        RcpBookList loaded;
        ReadCollectionFile(path, loaded, options);
        QCOMPARE(loaded.m_pHead->m_recipes.m_nCount, 40000);
        QVERIFY(seen.size() >= 3);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));

        // Lets the first 1,048,576 bytes pass and then stops. The file has over 4,000,000 bytes,
        // so the read is cancelled with many recipes already loaded.
        options.progress = [](qint64 done, qint64) { return done < (1 << 20); };
        RcpBookList cancelled;
        try {
            ReadCollectionFile(path, cancelled, options);
            QFAIL("not cancelled");
        } catch (...) {
            QVERIFY(WasCancelled(std::current_exception()));
        }
        QCOMPARE(cancelled.m_nCount, 0);

        // A cancelled save leaves the old file.
        writeOptions.progress = [](qint64 done, qint64) { return done == 0; };
        // Makes the new collection longer than the saved one, so an unchanged size proves that the
        // old file was not replaced.
        AddBook(books, "more");
        QVERIFY_THROWS_EXCEPTION(ArchiveException, WriteCollectionFile(path, books, writeOptions));
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"c.tvl"});
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestModelFile)
#include "tst_model_file.moc"
