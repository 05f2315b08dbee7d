/*
 * Checks that a recipe collection survives being written and read, and that a save which fails
 * part way does the promised damage control. Most tests build a small tree or a byte string in
 * hex, send it through the reader or writer, and compare bytes, a text dump of the tree, or the
 * message shown for the exception. Failures come from real limits such as a file size cap, or from
 * FailingCalls, which takes the place of the system calls through the write options and makes one
 * kind fail. Hooks in it run code in the middle of a save, which is how the signal and locking
 * tests get their timing. Tests that change process-wide state put it back before comparing
 * results, as a failed comparison leaves the test at once.
 */
#include "model/ModelFixtures.h"

#include "storage/ArchiveException.h"
#include "model/CodePage1251.h"
#include "storage/CollectionSink.h"
#include "formats/ExportBuffer.h"
#include "storage/FileException.h"
#include "storage/FileSystemCalls.h"
#include "storage/OutputFile.h"
#include "formats/TextExport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The layout in its smallest full form: four magic bytes, a version byte, a 4-byte little-endian
// book count, then a book as name, chapter count, chapters, recipe count and recipes. Here book
// "A" has no chapters and one recipe "B", whose last two bytes FE FF are the rating -2. The pieces
// add up to 9 + 2 + 4 + 4 + 7 = 26 bytes.
const QByteArray kExample26 = Hex("54564C00 01 01000000 0141 00000000 01000000 0142 00 00 00 FEFF");
// The header alone: 4 magic bytes, the version and a count of zero make 9 bytes. Several tests use
// it as the old file, since it is easy to tell from whatever is saved over it.
const QByteArray kEmpty9 = Hex("54564C00 01 00000000");

// A device that cannot tell its size, like a pipe.
class PipeDevice : public QIODevice
{
public:
    explicit PipeDevice(const QByteArray& data) : m_data(data) { open(QIODevice::ReadOnly); }
    // Being sequential, the device has no usable position or length, so a reader cannot compare a
    // count or text length with the bytes that are left.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Past the end this gives 0, so a reader that asks for more than is left gets a short read
        // instead of bytes from beyond the array.
        const qint64 n = qMin(maxSize, qint64(m_data.size() - m_pos));
        memcpy(data, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    // Counted here because QIODevice keeps no position for a sequential device.
    qsizetype m_pos = 0;
};

// A chain of books, each the only chapter of the one before.
QByteArray NestedFile(int levels)
{
    // The header with a count of one: the outermost book is the only one at the top.
    QByteArray bytes = Hex("54564C00 01 01000000");
    // Exact size: each level but the innermost takes 5 bytes on the way in and 4 on the way out,
    // and the innermost takes 9. For two levels that is 9 + 5 + 9 + 4 = 27, the same as 9 + 2 * 9.
    bytes.reserve(bytes.size() + qsizetype(levels) * 9);
    // An empty name and a chapter count of one, so the next book in the bytes is this one's
    // chapter.
    const QByteArray open = Hex("00 01000000");
    // The innermost book: an empty name, no chapters, no recipes.
    const QByteArray close = Hex("00 00000000 00000000");
    for (int i = 1; i < levels; ++i)
        bytes += open;
    bytes += close;
    // A book's recipe count follows its chapters, so the counts of the outer books pile up at the
    // end, one zero count for each level still open.
    for (int i = 1; i < levels; ++i)
        bytes += Hex("00000000");
    return bytes;
}

// Follows the first book at each level only, which is enough for the single chains that NestedFile
// and the nesting test make. It loops rather than recurses so that a million levels need no deep
// stack.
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
    // A file that cannot be opened gives a text no collection starts with, so a comparison tells
    // it from an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY leaves the function with a plain return, so this helper has to return void. When the
    // open fails the test is marked as failed, but the caller goes on running.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The message a save shows, or an empty string when it succeeded.
QString SaveMessage(const QString& path, const RcpBookList& books, FileSystemCalls* calls = nullptr)
{
    // Catching everything and passing on the current exception keeps its real type for the
    // describing function, so tests compare the text a user would see rather than exception
    // classes.
    try {
        CollectionWriteOptions options;
        options.calls = calls;
        WriteCollectionFile(path, books, options);
    } catch (...) {
        return DescribeSaveFailure(std::current_exception());
    }
    return QString();
}

// Notes what a sink hears, one word a record; stops the read at a recipe so named.
class SinkRecorder : public CollectionSink
{
public:
    // One entry for each event: "name/depth" when a book begins, the bare name for a recipe, and
    // "end" when a book is finished.
    QStringList m_events;
    QString m_stopAt;
    // Counts past the 100 recipes that are noted by name, so a test with 100,000 recipes can check
    // the total without a list that long.
    qint64 m_nRecipes = 0;

    void BeginBook(const RcpBook& book, int depth) override { m_events << QString("%1/%2").arg(book.m_strName).arg(depth); }
    void AddRecipe(const Recipe& recipe) override
    {
        ++m_nRecipes;
        if (m_nRecipes <= 100)
            m_events << recipe.m_strName;
        // The recipe has been noted by now, so the name that stops the read is the last event in
        // the list. An empty m_stopAt stops nothing, even at a recipe without a name.
        if (!m_stopAt.isEmpty() && recipe.m_strName == m_stopAt)
            throw Stop();
    }
    void EndBook() override { m_events << "end"; }
};

QString OpenMessage(const QString& path, RcpBookList& books, const CollectionReadOptions& options = {})
{
    try {
        ReadCollectionFile(path, books, options);
    } catch (...) {
        return DescribeOpenFailure(std::current_exception());
    }
    return QString();
}

// System calls of which one fails with the given error (the first `times`
// calls, or every one), as a full or broken disk, a vanished folder or a
// foreign mount would make it fail.
class FailingCalls : public FileSystemCalls
{
public:
    // These names hide the global functions close, rename, pwrite and truncate inside the class.
    // The overrides therefore reach the real calls through the base class, and a bare name such as
    // close means the enumerator.
    enum Call { none, dataSync, close, rename, syncFolder, createTemporary, pwrite, truncate, changeMode };
    FailingCalls(Call call, int error, int times = -1) : m_call(call), m_error(error), m_nTimes(times) {}

    // Each sync overwrites the list, so after a save it holds what the last sync saw.
    QStringList m_folderDuringSave; // what the folder held when the data was synced
    QByteArray m_linkedName;        // the name an unnamed file got
    bool m_bNamedOnly = false;      // as on a file system without unnamed files
    // Runs at most once, at the first data sync, when the contents have been written but the save
    // is not finished.
    std::function<void()> m_onFirstSync;
    // Runs before every lock is asked for, not after it is held, so a thread can announce that it
    // is about to wait.
    std::function<void()> m_onLock;

    int Open(const char* path, int flags, mode_t mode) override
    {
        // O_TMPFILE includes the bit of O_DIRECTORY, so the whole mask has to match. Testing for
        // any common bit would take the plain opening of a folder for an unnamed file.
        const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
        if (unnamed && m_bNamedOnly) {
            // The error Linux gives when a file system has no unnamed files, which should send the
            // save to a named temporary file instead of ending it.
            errno = EOPNOTSUPP;
            return -1;
        }
        // Failing uses up one of the counted failures, so it is asked last, after the path is
        // known to be a temporary file. Opening the target or its folder leaves the count alone.
        if ((unnamed || QByteArray(path).endsWith(OutputFile::kTempSuffix)) && Failing(createTemporary))
            return Fail();
        return FileSystemCalls::Open(path, flags, mode);
    }
    int DataSync(int fd) override
    {
        // The descriptor's entry under /proc/self/fd links to the path of the open file. Even for
        // an unnamed file that path starts with its folder, so the folder can be listed without
        // knowing where the save is going.
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        m_folderDuringSave = QFileInfo(QFileInfo(link).symLinkTarget()).dir().entryList(QDir::Files | QDir::Hidden);
        // The hook is cleared before it is called, so a later sync in the same save does not run
        // it again. It runs before the failure is decided, so a test may combine both.
        if (const auto hook = std::exchange(m_onFirstSync, nullptr))
            hook();
        return Failing(dataSync) ? Fail() : FileSystemCalls::DataSync(fd);
    }
    int Close(int fd) override
    {
        // The descriptor is closed for real even when a failure is reported. Otherwise each
        // injected close failure would leave a descriptor open in the test process.
        const int closed = FileSystemCalls::Close(fd);
        return Failing(close) ? Fail() : closed;
    }
    int Rename(const char* from, const char* to) override
    {
        return Failing(rename) ? Fail() : FileSystemCalls::Rename(from, to);
    }
    int SyncFolder(int fd) override { return Failing(syncFolder) ? Fail() : FileSystemCalls::SyncFolder(fd); }
    ssize_t PWrite(int fd, const void* data, size_t size, off_t offset) override
    {
        return Failing(pwrite) ? Fail() : FileSystemCalls::PWrite(fd, data, size, offset);
    }
    int Truncate(int fd, off_t size) override { return Failing(truncate) ? Fail() : FileSystemCalls::Truncate(fd, size); }
    int ChangeMode(int fd, mode_t mode) override
    {
        return Failing(changeMode) ? Fail() : FileSystemCalls::ChangeMode(fd, mode);
    }
    int LinkOpenFile(int fd, const char* path) override
    {
        // An unnamed file has a name only between this call and the rename, too late for the
        // listing made at the sync, so the name is caught here.
        m_linkedName = QFileInfo(QFile::decodeName(path)).fileName().toLocal8Bit();
        return FileSystemCalls::LinkOpenFile(fd, path);
    }
    int Lock(int fd) override
    {
        if (m_onLock)
            m_onLock();
        return FileSystemCalls::Lock(fd);
    }

private:
    // Says whether this call is to fail, and counts it. With times = 1 the first matching call
    // fails and the second goes through; with -1 the count stays negative and every matching call
    // fails.
    bool Failing(Call call)
    {
        if (call != m_call || m_nTimes == 0)
            return false;
        if (m_nTimes > 0)
            --m_nTimes;
        return true;
    }
    // Behaves as a failed system call does: the error goes into errno and the result is -1.
    int Fail()
    {
        errno = m_error;
        return -1;
    }
    Call m_call;
    int m_error;
    // Failures still to come: negative for no end, zero for none left.
    int m_nTimes;
};

// System entries are included so that links leading nowhere and pipes are listed too, and the
// order is by name so that the result can be compared with a fixed list.
QStringList FolderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The message for input that ends too soon or does not start as a collection does.
const QString kEarlyEnd = "Unexpected file format.";
// The message for input that is refused for another reason: a malformed wide length, or a need for
// more memory than allowed.
const QString kFailedOpen = "Failed to open document.";

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once for each row, so the two must be renamed
// together and the column names must match the QFETCH lines.
class TestCollectionFile : public QObject
{
    Q_OBJECT

private slots:
    void exampleReadsAndWritesBack()
    {
        RcpBookList books;
        QCOMPARE(LoadFromBytes(kExample26, books), QString());
        // In a dump a book is name[chapters|recipes], with commas between chapters and a space
        // between top books. A recipe shows its rating after a colon unless that is zero, so a
        // plain "r" stands for a rating of 0.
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

        // The version byte is not held against a file: 7 loads just as 1 does.
        QTest::newRow("version 7") << Hex("54564C00 07 01000000 0141 00000000 01000000 0142 00 00 00 FEFF")
                                   << QString() << "A[|B:-2]";
        QTest::newRow("rating 5 kept") << Hex("54564C00 01 01000000 0141 00000000 01000000 0142 00 00 00 0500")
                                       << QString() << "A[|B:5]";
        QTest::newRow("trailing bytes ignored") << kExample26 + "garbage" << QString() << "A[|B:-2]";
        // The chapter count is -1 and the recipe count is the lowest 32-bit value, 00000080 in
        // file order. Both act as zero, so a loop over them must compare signed numbers.
        QTest::newRow("negative counts read nothing")
            << Hex("54564C00 01 01000000 0141 FFFFFFFF 00000080") << QString() << "A[|]";
        QTest::newRow("negative book count") << Hex("54564C00 01 FFFFFFFF 0141") << QString() << "";

        // Nothing but a collection opens: a file that does not start with
        // "TVL" and a zero byte is no empty collection to be saved over.
        const QByteArray magic = Hex("54564C00");
        // Four bytes of magic are still too few, as the version and the count must follow. A file
        // of no bytes at all is another matter and loads as an empty collection;
        // zeroLengthFileIsEmpty covers it.
        for (int n = 1; n <= 4; ++n) {
            QTest::addRow("%d magic bytes", n) << magic.left(n) << kEarlyEnd << "";
            QTest::addRow("%d other bytes", n) << QByteArray(n, 'x') << kEarlyEnd << "";
        }
        for (int n = 5; n <= 8; ++n) {
            QTest::addRow("%d bytes after magic", n) << Hex("54564C00 01 000000").left(n) << kEarlyEnd << "";
            QTest::addRow("%d other bytes", n) << QByteArray(n, 'x') << kEarlyEnd << "";
        }
        QTest::newRow("magic TVL 01") << Hex("54564C01 01 00000000") << kEarlyEnd << "";
        QTest::newRow("magic TVX 00") << Hex("54565800 01 00000000") << kEarlyEnd << "";
        QTest::newRow("magic in lower case") << Hex("74766C00 01 00000000") << kEarlyEnd << "";
        QByteArray random(4096, Qt::Uninitialized);
        // A fixed seed gives the same bytes on each run, so a failure here can be repeated.
        QRandomGenerator(1251).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        random[0] = 'R'; // whatever the seed gives, not the magic
        QTest::newRow("4096 random bytes") << random << kEarlyEnd << "";
        // 24 bytes stop just before the two rating bytes, and the next row's 25 stop between them.
        QTest::newRow("ends inside a recipe") << kExample26.left(24) << kEarlyEnd << "";
        QTest::newRow("ends inside a rating") << kExample26.left(25) << kEarlyEnd << "";
        QTest::newRow("count past the end") << Hex("54564C00 01 02000000 0141 00000000 00000000") << kEarlyEnd << "";
        // FFFFFF7F is 2,147,483,647, the largest signed count, with one byte after it. The answer
        // must come from the lack of data and not from setting aside room for that many books.
        QTest::newRow("huge count") << Hex("54564C00 01 FFFFFF7F 00") << kEarlyEnd << "";
        QTest::newRow("huge recipe count") << Hex("54564C00 01 01000000 00 00000000 FFFFFF7F") << kEarlyEnd << "";
        QTest::newRow("32-bit length past the end") << Hex("54564C00 01 01000000 FF FFFF FFFFFFFF 41") << kEarlyEnd << "";
        // FFFD, or 65533, is the largest length the 16-bit form can hold, as the two values above
        // it are markers: FFFE for wide text and FFFF for a 32-bit length.
        QTest::newRow("16-bit length past the end") << Hex("54564C00 01 01000000 FF FDFF 41") << kEarlyEnd << "";
        // A wide length is widened step by step too: the byte FF leads to 16 bits, and FFFF there
        // to 32 bits.
        QTest::newRow("wide length past the end") << Hex("54564C00 01 01000000 FF FEFF FF FFFF FFFFFFFF") << kEarlyEnd << "";
        // Wide lengths count 16-bit units, not bytes: two units need 4 bytes and only 2 are there.
        QTest::newRow("wide text cut short") << Hex("54564C00 01 01000000 FF FEFF 02 4100") << kEarlyEnd << "";
        // FFFE switches to wide text in front of a byte length. Met again inside a wide length it
        // has no meaning, so the file is refused as malformed although it has enough bytes, hence
        // the other message.
        QTest::newRow("wide marker inside a wide length") << Hex("54564C00 01 01000000 FF FEFF FF FEFF 00 00000000 00000000") << kFailedOpen << "";

        // Longer prefix forms than the writer uses, and the wide form.
        QTest::newRow("16-bit prefix") << Hex("54564C00 01 01000000 FF 0300 414243 00000000 00000000")
                                       << QString() << "ABC[|]";
        QTest::newRow("32-bit prefix") << Hex("54564C00 01 01000000 FF FFFF 03000000 414243 00000000 00000000")
                                       << QString() << "ABC[|]";
        QTest::newRow("wide string") << Hex("54564C00 01 01000000 FF FEFF 02 2104 3F04 00000000 00000000")
                                     << QString() << "Сп[|]";
        // A length of 1 would fit in one byte; the reader has to accept the longer form as well.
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

    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QString, dump);
        RcpBookList books;
        // The same bytes go in by three ways, from memory, from a file on disk and from a
        // sequential device, and must give the same message each time.
        QCOMPARE(LoadFromBytes(bytes, books), message);
        if (message.isEmpty())
            QCOMPARE(Dump(books), dump);

        // Read from a file the same way; a device that cannot tell its size too.
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what QFile still buffers, so that the reader below finds the whole
        // file.
        file.close();
        RcpBookList fromFile;
        QString fileMessage;
        try {
            ReadCollectionFile(path, fromFile);
        } catch (...) {
            fileMessage = DescribeOpenFailure(std::current_exception());
        }
        QCOMPARE(fileMessage, message);
        // After an error the list must still be empty, even when the input held whole books before
        // the bad spot.
        QCOMPARE(Dump(fromFile), message.isEmpty() ? dump : QString());

        PipeDevice pipe(bytes);
        RcpBookList fromPipe;
        QString pipeMessage;
        try {
            // The pipe goes straight to an Archive, as ReadCollectionFile takes a path.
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
        // 254 is the longest length that fits in the single byte, because FF announces a longer
        // form. So 255 takes three bytes: FF, then FF00 for 255 in little-endian order.
        QTest::newRow("255") << 255 << Hex("FF FF00");
        QTest::newRow("65533") << 65533 << Hex("FF FDFF");
        // 65534 would fit in 16 bits, but FFFE there means wide text, so the writer must move on
        // to the 32-bit form one value early.
        QTest::newRow("65534") << 65534 << Hex("FF FFFF FEFF0000");
        QTest::newRow("70000") << 70000 << Hex("FF FFFF 70110100");
    }

    void lengthPrefix()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, prefix);
        RcpBookList books;
        AddBook(books, QString(length, QChar(0x0416))); // Ж, one byte in the file
        const QByteArray bytes = SaveToBytes(books);
        // The name's prefix starts at byte 9, right after the header.
        QCOMPARE(bytes.mid(9, prefix.size()), prefix);
        // After the text come two 4-byte counts of zero, for chapters and recipes. With length 255
        // the file has 9 + 3 + 255 + 8 = 275 bytes.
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
        // The code page has no such letter, so FF FEFF announces wide text, 01 is its length in
        // 16-bit units, and FC00 is U+00FC in little-endian order.
        QTest::newRow("u umlaut goes wide") << QString("ü") << Hex("FF FEFF 01 FC00");
        // One character outside the 16-bit range is stored as two units, D83C and DF72, and the
        // length counts both.
        QTest::newRow("pair of surrogates") << QString::fromUtf8("\xF0\x9F\x8D\xB2") << Hex("FF FEFF 02 3CD8 72DF");
        // Half a pair is not valid Unicode, yet it must be kept. A detour through UTF-8 would put
        // a replacement character in its place.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << Hex("FF FEFF 01 00D8");
    }

    void textsRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, stored);
        RcpBookList books;
        AddRecipe(*AddBook(books, "b"), "r")->m_strNotes = text;
        const QByteArray bytes = SaveToBytes(books);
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
        // A length of 256 needs the 16-bit form: FF, then 0001 in little-endian order.
        QByteArray file = Hex("54564C00 01 01000000 FF 0001") + all + Hex("00000000 00000000");
        RcpBookList books;
        QCOMPARE(LoadFromBytes(file, books), QString());
        QCOMPARE(books.m_pHead->m_strName.size(), 256);
        const QString name = books.m_pHead->m_strName;
        // Code page 1251 assigns no character to byte 98, so it is read as the control character
        // of the same number instead of being lost.
        QCOMPARE(name.at(0x98), QChar(0x98));
        QCOMPARE(SaveToBytes(books), file);
        // 256 different characters mean that no two bytes share one, without which the way back to
        // bytes would be ambiguous.
        QSet<QChar> distinct(name.begin(), name.end());
        QCOMPARE(distinct.size(), 256);
    }

    // Whatever depth can be saved reads back: the reader, the writer, the
    // text export, copying, sorting and deleting work without recursion.
    void nesting_data()
    {
        QTest::addColumn<int>("levels");
        QTest::newRow("1000 levels") << 1000;
        QTest::newRow("1001 levels") << 1001;
        // A function that called itself for each level would need a million stack frames here.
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
        // A book without a name or contents exports as two line ends, 4 bytes, so the length of
        // the text shows that every level was visited.
        QCOMPARE(text.data(), QByteArray("\r\n\r\n").repeated(levels));

        // Copying and sorting such a tree works at any depth too.
        RcpBookList copies;
        // Only the contents of the outermost book are copied, and the new book "copy" takes its
        // place, so the depth stays the same.
        AddBook(copies, "copy")->CopyContentsFrom(*books.m_pHead);
        copies.SortByName();
        QCOMPARE(Depth(copies), levels);

        // Built by hand as deep, then saved and opened as a file.
        RcpBookList built;
        RcpBook* inner = AddBook(built, QString());
        // Each new book becomes a chapter of the one added before, and inner moves down to it.
        for (int i = 1; i < levels; ++i)
            inner = AddBook(inner->m_chapters, QString());
        QTemporaryDir dir;
        WriteCollectionFile(dir.filePath("deep.tvl"), built);
        RcpBookList reopened;
        ReadCollectionFile(dir.filePath("deep.tvl"), reopened);
        QCOMPARE(Depth(reopened), levels);
    }

    void zeroLengthFileIsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("empty.tvl");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        RcpBookList books;
        // No catch is needed: an exception here would fail the test, and a file of zero bytes must
        // not raise one.
        ReadCollectionFile(path, books);
        QCOMPARE(books.m_nCount, 0);
    }

    void fileErrors_data()
    {
        QTest::addColumn<QString>("path"); // relative to a fresh folder
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("message");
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
        // The messages hold %1 where the full path belongs; it is put in when comparing, as the
        // temporary folder's name differs on each run.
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
            // Opening and saving describe errors through separate functions, so the row's
            // direction picks the one that fits.
            shown = save ? DescribeSaveFailure(std::current_exception())
                         : DescribeOpenFailure(std::current_exception());
        }
        QCOMPARE(shown, message.arg(full));
    }

    void diskFullIsReported()
    {
        QFile full("/dev/full");
        // The device accepts an open and fails each write for lack of space. Without Unbuffered,
        // QFile would keep the few bytes to itself, and the error would appear only on a later
        // flush.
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
        // 2000 names of 100 characters are more than 200,000 bytes, well past the 65,536 allowed
        // below, so the save must fail part way.
        for (int i = 0; i < 2000; ++i)
            AddRecipe(*book, QString(100, 'x'));

        // Files may not grow past 64 KiB while saving.
        rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        // Only the soft limit is lowered. A process may raise that again up to the hard limit
        // without special rights, which the restoring call depends on.
        limited.rlim_cur = 64 * 1024;
        // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is
        // ignored the write fails with an error instead, and the save can report it.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString shown;
        try {
            WriteCollectionFile(path, big);
        } catch (...) {
            shown = DescribeSaveFailure(std::current_exception());
        }
        // The limit and the handler go back before the first comparison, because a failed
        // comparison returns and would leave every later test under the small limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(shown, QString("Disk full while accessing %1.").arg(path));
        // Opening by path again finds whatever file now has that name. A handle kept open from
        // before would go on showing the old contents even after a replacement.
        QVERIFY(oldFile.open(QIODevice::ReadOnly));
        QCOMPARE(oldFile.readAll(), oldBytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"c.tvl"});

        // The same save goes through once the limit is gone, so the failure left nothing behind
        // that blocks the next one.
        WriteCollectionFile(path, big);
        RcpBookList back;
        ReadCollectionFile(path, back);
        QCOMPARE(back.m_pHead->m_recipes.m_nCount, 2000);
    }

    // A target that is not a regular file is written in place, never replaced.
    void saveToPipe()
    {
        QTemporaryDir dir;
        // The reading end is opened first because opening a pipe for writing waits until there is
        // a reader.
        FifoReader fifo(dir.filePath("pipe"));
        QVERIFY(fifo.IsOpen());
        RcpBookList books;
        QVERIFY(LoadFromBytes(kExample26, books).isEmpty());
        WriteCollectionFile(dir.filePath("pipe"), books);
        QVERIFY(fifo.StillAPipe());
        // 26 bytes fit in the pipe's buffer, so the save can finish before the same thread starts
        // to read.
        QCOMPARE(fifo.ReadAvailable(), kExample26);
    }

    // A failed read leaves the caller's list as it was.
    void failedReadAddsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("cut.tvl");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Byte 20 is the length of the recipe's name, and the name itself is cut off. Book "A" has
        // been read by then, so the check below shows that no half-read part reaches the caller's
        // list.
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
        // Passed as an int, a type Qt Test columns already know, and cast back to the enumeration
        // in the test.
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("sync fails") << int(FailingCalls::dataSync) << EIO
                                    << "A hardware I/O error was reported while accessing %1." << false;
        QTest::newRow("sync finds the disk full") << int(FailingCalls::dataSync) << ENOSPC << "Disk full while accessing %1." << false;
        QTest::newRow("close fails") << int(FailingCalls::close) << EIO
                                     << "A hardware I/O error was reported while accessing %1." << false;
        QTest::newRow("rename across devices") << int(FailingCalls::rename) << EXDEV
                                               << "%1 could not be replaced because it is on another file system than its folder."
                                               << false;
        QTest::newRow("rename refused") << int(FailingCalls::rename) << EACCES << "Access to %1 was denied." << false;
        // By the time the folder is synced the rename is done, so this is the one row where the
        // new contents must be found despite the message.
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
        WriteBytes(path, kEmpty9);
        RcpBookList books;
        QVERIFY(LoadFromBytes(kExample26, books).isEmpty());

        FailingCalls calls(FailingCalls::Call(call), error);
        QCOMPARE(SaveMessage(path, books, &calls), message.arg(path));
        // The old file is the empty collection and the new one the 26-byte example, so one
        // comparison of the contents tells which of the two is in place.
        QCOMPARE(ReadAll(path), replaced ? kExample26 : kEmpty9);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"c.tvl"});
    }

    // While saving, the new bytes sit in an unnamed file, named only when
    // complete by a hidden name that no one takes for a collection; where
    // there are no unnamed files, in a file of that name from the start.
    void temporaryFileName_data()
    {
        QTest::addColumn<bool>("namedOnly");
        QTest::newRow("unnamed") << false;
        QTest::newRow("named") << true;
    }

    void temporaryFileName()
    {
        QFETCH(bool, namedOnly);
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        // With none, no call matches and the error number is not used. The object is there to
        // record names and to force the named form.
        FailingCalls calls(FailingCalls::none, 0);
        calls.m_bNamedOnly = namedOnly;
        RcpBookList books;
        QCOMPARE(SaveMessage(path, books, &calls), QString());
        // The new file's own name is there, empty, from the start: the
        // save's lock made it.
        QVERIFY(calls.m_folderDuringSave.removeOne("c.tvl"));
        // The named form is found by listing the folder during the sync; the unnamed one shows up
        // only when it is linked. An empty list gives an empty name, which the check below then
        // reports.
        const QString temp = namedOnly ? calls.m_folderDuringSave.value(0) : QString::fromLocal8Bit(calls.m_linkedName);
        QCOMPARE(calls.m_folderDuringSave.size(), namedOnly ? 1 : 0);
        // The process id is part of the name so that a later save can tell whether the process
        // that left the file is still running, as staleTemporariesRemoved checks.
        const QString tag = QStringLiteral(".p%1-").arg(::getpid());
        QVERIFY2(temp.startsWith(".c.tvl" + tag) && temp.endsWith(OutputFile::kTempSuffix), qPrintable(temp));
        QCOMPARE(FolderEntries(dir.path()), QStringList{"c.tvl"});
    }

    // The temporary name fits in a folder whatever the name's length.
    void longNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("namedOnly");
        // The letter takes two bytes in UTF-8, so the name has 118 * 2 + 4 = 240 bytes although it
        // has only 122 characters.
        const QString cyrillic = QString(118, QChar(0x0416)) + ".tvl"; // 240 bytes
        // 255 bytes is the usual limit for one name. Adding a dot, a process id and a suffix to
        // the whole name would go over it, so the temporary name cannot contain all of it.
        const QString longest = QString(251, 'a') + ".tvl";           // 255 bytes
        QTest::newRow("118 Cyrillic letters") << cyrillic << false;
        QTest::newRow("118 Cyrillic letters, named temporary") << cyrillic << true;
        QTest::newRow("255 bytes") << longest << false;
        QTest::newRow("255 bytes, named temporary") << longest << true;
    }

    void longNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, namedOnly);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        FailingCalls calls(FailingCalls::none, 0);
        calls.m_bNamedOnly = namedOnly;
        RcpBookList books;
        AddBook(books, "A");
        QCOMPARE(SaveMessage(path, books, &calls), QString());
        AddBook(books, "B");
        // The first save makes the file and the second replaces it, so both paths meet the long
        // name.
        QCOMPARE(SaveMessage(path, books, &calls), QString());
        QCOMPARE(ReadAll(path), SaveToBytes(books));
        QCOMPARE(FolderEntries(dir.path()), QStringList{name});
    }

    // A save into a folder removes the temporary files of saves whose
    // process is gone, and nothing else.
    void staleTemporariesRemoved()
    {
        QTemporaryDir dir;
        // A child that exits at once supplies a process id that was real and is no longer in use.
        const pid_t gone = fork();
        if (gone == 0)
            _exit(0);
        // The wait matters: until the parent collects it, an ended child still holds its process
        // id and would look alive.
        QCOMPARE(waitpid(gone, nullptr, 0), gone);
        const QString dead = QString::number(gone);
        // The second name belongs to another collection, as the cleanup covers the whole folder
        // and not just the file being saved.
        const QStringList stale{".c.tvl.p" + dead + "-abc.tarvel-save", ".other.tvl.p" + dead + "-1.tarvel-save"};
        // Each of these misses one condition: process 1 is running, the second has no process id
        // part, the third has another suffix, and the last does not start with a dot.
        const QStringList kept{".c.tvl.p1-abc.tarvel-save", ".c.tvl.abc123.tarvel-save", ".x.p" + dead + "-abc.txt",
                               "c.tvl.p" + dead + "-abc.tarvel-save"};
        for (const QString& name : stale + kept)
            WriteBytes(dir.filePath(name), "x");
        RcpBookList books;
        QCOMPARE(SaveMessage(dir.filePath("c.tvl"), books), QString());
        QStringList expected = kept + QStringList{"c.tvl"};
        expected.sort();
        QCOMPARE(FolderEntries(dir.path()), expected);
    }

    // A save stopped by a signal leaves no temporary file.
    void signalRemovesTemporary_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void signalRemovesTemporary()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        WriteBytes(path, kEmpty9);
        // The signal is meant to end a process, so the save runs in a child and the parent looks
        // at what is left.
        const pid_t child = fork();
        if (child == 0) {
            // As in the program, which leaves these signals to their default.
            for (const int sig : {SIGINT, SIGTERM, SIGHUP})
                std::signal(sig, SIG_DFL);
            FailingCalls calls(FailingCalls::none, 0);
            // An unnamed file vanishes by itself when its process ends, so only the named form
            // shows whether the signal is handled.
            calls.m_bNamedOnly = true;
            // Raised at the first sync, when the temporary file is in the folder and the target
            // still has its old contents.
            calls.m_onFirstSync = [signal] { ::raise(signal); };
            RcpBookList books;
            AddBook(books, "new");
            SaveMessage(path, books, &calls);
            // Reached only if the signal did not end the child, which the parent then sees as a
            // normal exit. _exit keeps the child from running the exit handlers it shares with the
            // test program.
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        // The child must end by the signal itself, not by an exit code chosen after the cleanup,
        // so that whoever started the program can tell what stopped it.
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(FolderEntries(dir.path()), QStringList{"c.tvl"});
        QCOMPARE(ReadAll(path), kEmpty9);
    }

    // The new file is made private and widened to the old file's mode only;
    // a file without its owner's write permission is refused, for the
    // superuser too.
    void modes_data()
    {
        QTest::addColumn<int>("oldMode"); // -1: no old file
        QTest::addColumn<bool>("chmodFails");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        const QString denied = "Access to %1 was denied.";
        // The test sets the umask to 027, and 0666 without those bits is 0640.
        QTest::newRow("new file: 0666 less the umask") << -1 << false << 0640 << QString();
        QTest::newRow("0640 kept") << 0640 << false << 0640 << QString();
        QTest::newRow("0600 stays private when chmod fails") << 0600 << true << 0600 << QString();
        // The new file starts as 0600. When it cannot be widened to 0644 the save still counts, as
        // fewer rights than before expose nothing.
        QTest::newRow("0644 narrower when chmod fails") << 0644 << true << 0600 << QString();
        // Here 0600 would give the owner a right to read that 0200 did not, so the save is refused
        // instead.
        QTest::newRow("0200 would widen when chmod fails") << 0200 << true << 0200 << denied;
        QTest::newRow("read-only 0444 refused") << 0444 << false << 0444 << denied;
        QTest::newRow("read-only 0400 refused") << 0400 << false << 0400 << denied;
        // The group may write but the owner may not, and it is the owner's bit that decides.
        QTest::newRow("0464 refused: the owner may not write") << 0464 << false << 0464 << denied;
    }

    void modes()
    {
        QFETCH(int, oldMode);
        QFETCH(bool, chmodFails);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        if (oldMode >= 0) {
            WriteBytes(path, kEmpty9);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
        }
        RcpBookList books;
        AddBook(books, "new");
        FailingCalls calls(chmodFails ? FailingCalls::changeMode : FailingCalls::none, EPERM);
        // The umask belongs to the whole process, so it is set just around the save and put back
        // before the comparisons.
        const mode_t oldMask = ::umask(027);
        const QString shown = SaveMessage(path, books, &calls);
        ::umask(oldMask);
        // The argument is filled in only when a message is expected, because QString::arg warns
        // when the text has no place for it.
        QCOMPARE(shown, message.isEmpty() ? QString() : message.arg(path));
        QCOMPARE(ReadAll(path), message.isEmpty() ? SaveToBytes(books) : kEmpty9);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(FolderEntries(dir.path()), QStringList{"c.tvl"});
    }

    // Written in place, the old contents are kept in memory, or for a big
    // file in a copy, until the new ones are synced: a failure puts them
    // back, or when that fails too names the copy.
    void inPlaceFailures_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("big");
        QTest::addColumn<bool>("copyKept");
        QTest::newRow("write fails") << int(FailingCalls::pwrite) << 1 << false << false;
        QTest::newRow("truncate fails") << int(FailingCalls::truncate) << 1 << false << false;
        QTest::newRow("sync fails") << int(FailingCalls::dataSync) << 1 << false << false;
        // With -1 the write that should put the old contents back fails as well, so they have to
        // survive in a separate copy that the message names.
        QTest::newRow("writes keep failing") << int(FailingCalls::pwrite) << -1 << false << true;
        QTest::newRow("truncates keep failing") << int(FailingCalls::truncate) << -1 << false << true;
        QTest::newRow("big file, write fails") << int(FailingCalls::pwrite) << 1 << true << false;
        QTest::newRow("big file, writes keep failing") << int(FailingCalls::pwrite) << -1 << true << true;
    }

    void inPlaceFailures()
    {
        QFETCH(int, call);
        QFETCH(int, times);
        QFETCH(bool, big);
        QFETCH(bool, copyKept);
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        // 126 old bytes against the 21 of the new collection, so writing in place has to cut the
        // file too, and a tail of x would show that it did not.
        QByteArray old = kExample26 + QByteArray(100, 'x');
        // Just past the size that is kept in memory, so the old contents have to go to a copy on
        // disk before the first write.
        if (big)
            old.resize(OutputFile::kMemoryCopyLimit + 4096, 'y');
        WriteBytes(path, old);
        // Points the backup folder into the temporary folder, so the test neither touches the
        // user's own backups nor counts them.
        qputenv("XDG_STATE_HOME", dir.filePath("state").toLocal8Bit());
        const QString backups = OutputFile::BackupFolder();
        QCOMPARE(backups, dir.filePath("state/tarvel/backups"));

        // The folder takes no new file; the new bytes are fewer than the old.
        class NoFolder : public FailingCalls
        {
        public:
            using FailingCalls::FailingCalls;
            int Open(const char* path, int flags, mode_t mode) override
            {
                // Denied here rather than through FailingCalls, which can fail only one kind of
                // call and is needed for the write, cut or sync. Together with m_bNamedOnly this
                // closes both ways to a temporary file, while a backup under another name can
                // still be made.
                if ((flags & O_CREAT) && QByteArray(path).endsWith(OutputFile::kTempSuffix)) {
                    errno = EACCES;
                    return -1;
                }
                return FailingCalls::Open(path, flags, mode);
            }
        };
        NoFolder noFolder(FailingCalls::Call(call), EIO, times);
        noFolder.m_bNamedOnly = true;
        RcpBookList books;
        AddBook(books, "new");
        const QString shown = SaveMessage(path, books, &noFolder);
        qunsetenv("XDG_STATE_HOME");
        const QString error = QString("A hardware I/O error was reported while accessing %1.").arg(path);
        const QStringList copies = QDir(backups).entryList(QDir::Files);
        if (!copyKept) {
            QCOMPARE(shown, error);
            QVERIFY(ReadAll(path) == old);
            // After a successful restore the copy must be gone too, for a big file as well as a
            // small one.
            QCOMPARE(copies, QStringList());
        } else {
            QCOMPARE(copies.size(), 1);
            const QString copy = backups + '/' + copies.first();
            QCOMPARE(shown, error + QString(" The old contents of the file were kept in %1.").arg(copy));
            QVERIFY(copies.first().startsWith("c.tvl."));
            // The copy is whole although every write through the seam failed, so it does not
            // depend on the calls that broke the target.
            QVERIFY(ReadAll(copy) == old);
        }
        QCOMPARE(FolderEntries(dir.path()), QStringList{"c.tvl"});
    }

    // Two saves of one file take turns: the second waits for the lock the
    // first holds from its start to its end, in place or replacing.
    void concurrentSavesTakeTurns_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("replacing") << false;
        QTest::newRow("in place") << true;
    }

    void concurrentSavesTakeTurns()
    {
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        WriteBytes(path, kEmpty9);
        RcpBookList first;
        RcpBookList second;
        // The first collection is much longer than the second, so in place any bytes the second
        // save failed to cut off would show in the last comparison.
        AddRecipe(*AddBook(first, "first"), QString(5000, 'f'));
        AddBook(second, "second");
        // Denying the temporary file forces both saves to write in place; with none they replace
        // the file.
        const auto call = inPlace ? FailingCalls::createTemporary : FailingCalls::none;
        FailingCalls callsA(call, EACCES);
        FailingCalls callsB(call, EACCES);

        std::mutex mutex;
        std::condition_variable changed;
        bool waiting = false;
        bool done = false;
        // Whether the second save had finished while the first was still in its sync, which would
        // mean that no lock held it back.
        bool doneFirst = false;
        QString messageB;
        std::thread other;
        // Runs in the second thread just before it blocks on the lock, and wakes the first save,
        // which is waiting in its sync hook.
        callsB.m_onLock = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            waiting = true;
            changed.notify_all();
        };
        // While the first save is between its writes and its sync, the
        // second starts: it must wait for the lock rather than finish.
        callsA.m_onFirstSync = [&] {
            other = std::thread([&] {
                const QString message = SaveMessage(path, second, &callsB);
                std::lock_guard<std::mutex> lock(mutex);
                messageB = message;
                done = true;
                changed.notify_all();
            });
            std::unique_lock<std::mutex> lock(mutex);
            // Waiting lets go of the mutex so that the other thread can report. The condition
            // includes done because a save that took no lock would never set waiting, and the test
            // would hang instead of failing.
            changed.wait(lock, [&] { return waiting || done; });
            doneFirst = done;
        };
        QCOMPARE(SaveMessage(path, first, &callsA), QString());
        // If the hook had not run, no thread would have been started, and joining would throw.
        QVERIFY(other.joinable());
        other.join();
        QVERIFY(!doneFirst);
        QCOMPARE(messageB, QString());
        // The second save goes last, so its contents are the ones that stay.
        QCOMPARE(ReadAll(path), SaveToBytes(second));
        QCOMPARE(FolderEntries(dir.path()), QStringList{"c.tvl"});
    }

    // The device a save writes names the file, so a writer's error does too.
    void writeErrorNamesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.txt");
        OutputFile file(path);
        QIODevice& device = file.Open();
        rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString shown;
        try {
            // Neither Append nor Flush is told a path, so the one in the message can only come
            // from the device that OutputFile handed out.
            ExportBuffer buffer(device);
            const QByteArray text(ExportBuffer::kFlushSize, 'x');
            buffer.Append(text.constData(), text.size());
            buffer.Flush();
        } catch (const FileException& e) {
            shown = DescribeFileError(e);
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(shown, QString("Disk full while accessing %1.").arg(path));
    }

    // A folder that takes no new file, with a file that may be written: the
    // file is written in place. Shown through the seam, and for real by a
    // user who may not write in the folder.
    void readOnlyFolderWritesInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        // Longer than what will be written, so the size check below shows that the rest was cut
        // off.
        WriteBytes(path, kExample26 + QByteArray(100, 'x'));
        RcpBookList books;
        AddBook(books, "new");
        FailingCalls calls(FailingCalls::createTemporary, EACCES);
        QCOMPARE(SaveMessage(path, books, &calls), QString());
        RcpBookList back;
        QCOMPARE(OpenMessage(path, back), QString());
        QCOMPARE(Dump(back), QString("new[|]"));
        QCOMPARE(QFileInfo(path).size(), SaveToBytes(books).size());

        // Without the file itself, nothing can be saved there.
        FailingCalls noFolder(FailingCalls::createTemporary, EACCES);
        QCOMPARE(SaveMessage(dir.filePath("other.tvl"), books, &noFolder),
                 QString("Access to %1 was denied.").arg(dir.filePath("other.tvl")));

        // Everyone may list and enter the folder but nobody may write in it. Others need these
        // rights because the child may run as another user and still has to reach the file.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther));
        // Makes the child's save differ from the one already on disk. It is added before the fork,
        // so parent and child hold the same tree and the parent can check the result.
        AddRecipe(*books.m_pHead, "r");
        const pid_t child = fork();
        // The groups are dropped before the user, since giving up the superuser takes away the
        // right to change them. Exit code 3 means that this failed, and 1 that a save gave the
        // wrong result, with the messages printed because the parent sees just the code.
        if (child == 0) {
            // The superuser may write anywhere: save as nobody instead.
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                _exit(3);
            const QString inPlace = SaveMessage(path, books);
            const QString other = SaveMessage(dir.filePath("other.tvl"), books);
            if (!inPlace.isEmpty() || !other.startsWith("Access"))
                qWarning("%s / %s", qPrintable(inPlace), qPrintable(other));
            _exit(inPlace.isEmpty() && other.startsWith("Access") ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // The owner's write permission comes back before any check, or a failing check would leave
        // a folder that QTemporaryDir cannot empty.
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
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        QVERIFY(QFile::link("c.tvl", dir.filePath("link.tvl")));
        AddBook(books, "B");
        // Saves through the link: the link must stay a link while the file it leads to gets the
        // new bytes.
        QCOMPARE(SaveMessage(dir.filePath("link.tvl"), books), QString());
        QVERIFY(QFileInfo(dir.filePath("link.tvl")).isSymLink());
        QCOMPARE(ReadAll(path), SaveToBytes(books));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);

        // Two links that point at each other never lead to a file, so following them has to end
        // with a message.
        QVERIFY(QFile::link("loop2.tvl", dir.filePath("loop1.tvl")));
        QVERIFY(QFile::link("loop1.tvl", dir.filePath("loop2.tvl")));
        QCOMPARE(SaveMessage(dir.filePath("loop1.tvl"), books),
                 QString("%1 contains an invalid path.").arg(dir.filePath("loop1.tvl")));
        QVERIFY(QFileInfo(dir.filePath("loop1.tvl")).isSymLink());
        QVERIFY(QFile::link("no/such/folder.tvl", dir.filePath("dangling.tvl")));
        QCOMPARE(SaveMessage(dir.filePath("dangling.tvl"), books),
                 QString("%1 contains an invalid path.").arg(dir.filePath("dangling.tvl")));
        // The five are the collection, the good link, the two looped links and the dangling one,
        // so no failed save left anything. System is needed because links leading nowhere are not
        // listed as files.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 5);
    }

    // A collection that needs more memory than the reader may take stops
    // with a message; counts that could never fit stop at once.
    void memoryBound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("message");
        // A0860100 is 100,000 in little-endian order. Each recipe takes 8 bytes, so the file has
        // 18 + 800,000 bytes, less than the limit of 1,048,576: it is the built tree, not the
        // file, that goes over.
        QByteArray tiny = Hex("54564C00 01 01000000 00 00000000 A0860100"); // 100,000 recipes
        for (int i = 0; i < 100000; ++i)
            tiny += Hex("0141 0142 00 00 0000");
        QTest::newRow("tiny recipes, small limit") << tiny << qint64(1 << 20) << kFailedOpen;
        QTest::newRow("tiny recipes, enough memory") << tiny << qint64(1 << 30) << QString();
        // The length 00000001 is 16,777,216, and that many bytes follow. No counts come after the
        // text, so a reader that took it all would end with the other message; this one shows that
        // the limit stopped it first.
        QTest::newRow("long text") << Hex("54564C00 01 01000000 FF FFFF 00000001") + QByteArray(1 << 24, 'x')
                                   << qint64(1 << 20) << kFailedOpen;
        // An empty book is 9 zero bytes, one for the name and four for each count, so 900,000
        // bytes make up the 100,000 books.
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
        QCOMPARE(books.m_nCount, message.isEmpty() ? 1 : 0);
    }

    // A sink hears the records in the file's order, a book's chapters (each
    // at its depth) before its own recipes, as it hears a tree handed over;
    // a sink that stops ends the read quietly.
    void sinkHearsFileOrder()
    {
        RcpBookList books;
        RcpBookNode* a = AddBook(books, "A");
        RcpBookNode* c = AddBook(a->m_chapters, "C");
        AddRecipe(*AddBook(c->m_chapters, "D"), "d1");
        AddRecipe(*c, "c1");
        AddBook(a->m_chapters, "E");
        AddRecipe(*a, "a1");
        AddRecipe(*a, "a2");
        AddBook(books, "B");
        // The recipe c1 comes after D has ended, as C's chapters go before its own recipes, and E
        // begins only after C has ended.
        const QStringList order{"A/0", "C/1", "D/2", "d1", "end", "c1", "end", "E/1", "end", "a1", "a2", "end", "B/0", "end"};
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        WriteCollectionFile(path, books);

        SinkRecorder read;
        ReadCollectionFile(path, read);
        QCOMPARE(read.m_events, order);
        SinkRecorder sent;
        SendCollection(books, sent);
        QCOMPARE(sent.m_events, order);

        SinkRecorder stopped;
        stopped.m_stopAt = "c1";
        // There is no catch here on purpose: the exception the sink throws to stop must not come
        // out of the read.
        ReadCollectionFile(path, stopped);
        // The first six events, up to and including c1. The books still open get no "end" after
        // the stop.
        QCOMPARE(stopped.m_events, order.mid(0, 6));
    }

    // A read into a sink builds nothing, so the memory limit holds for each
    // record on its own: a collection that could not be built within it
    // streams, a text longer than it does not.
    void sinkMemoryPerRecord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The same bytes that cannot be built within 1 MiB in memoryBound; here they have to pass
        // with that limit.
        QByteArray tiny = Hex("54564C00 01 01000000 00 00000000 A0860100"); // 100,000 recipes
        for (int i = 0; i < 100000; ++i)
            tiny += Hex("0141 0142 00 00 0000");
        QTest::newRow("many tiny recipes") << tiny << QString();
        QTest::newRow("long text") << Hex("54564C00 01 01000000 FF FFFF 00000001") + QByteArray(1 << 24, 'x')
                                   << kFailedOpen;
    }

    void sinkMemoryPerRecord()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("c.tvl");
        WriteBytes(path, bytes);
        CollectionReadOptions options;
        options.memoryLimit = 1 << 20;
        SinkRecorder sink;
        QString error;
        try {
            ReadCollectionFile(path, sink, options);
        } catch (...) {
            error = DescribeOpenFailure(std::current_exception());
        }
        QCOMPARE(error, message);
        // The counter is compared, not the list of events, which stops noting recipes after 100.
        // In the other row the text is the book's own name, so no recipe is reached.
        QCOMPARE(sink.m_nRecipes, message.isEmpty() ? 100000 : 0);
    }

    // A sparse file that claims two thousand million books stops at once
    // with what this machine can give, instead of reading on for hours.
    void hugeSparseFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sparse.tvl");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The rest of the file reads as zeros, and 9 zero bytes are an empty book. The
        // 2,147,483,647 books claimed would need about 19.3 thousand million bytes, and 20 GiB
        // hold about 21.5, so the count passes for possible and only the memory limit can stop the
        // read.
        file.write(Hex("54564C00 01 FFFFFF7F"));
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
        // A recipe takes 1 + 100 + 3 + 2 = 106 bytes, so the file is about 4.2 million bytes long,
        // enough for several progress reports and for a cancel after the first MiB.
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
        // Two numbers are noted for each report, so six of them are three reports.
        QVERIFY(written.size() >= 6);
        // The total in the first report already equals the final size, so it is known before the
        // contents are written.
        QCOMPARE(written.at(1), size);

        QList<qint64> seen;
        CollectionReadOptions options;
        options.progress = [&](qint64 done, qint64 total) {
            seen << done;
            // A wrong total returns false, which cancels the read, so the test would fail by the
            // exception.
            return total == size;
        };
        RcpBookList loaded;
        ReadCollectionFile(path, loaded, options);
        QCOMPARE(loaded.m_pHead->m_recipes.m_nCount, 40000);
        QVERIFY(seen.size() >= 3);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));

        // Lets the read go on until 1 MiB has been reported, so it stops when many recipes are
        // already read, and the caller's list must still be empty.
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
        AddBook(books, "more");
        QVERIFY_THROWS_EXCEPTION(ArchiveException, WriteCollectionFile(path, books, writeOptions));
        // The added book would have made the file longer, so an unchanged size means that the old
        // one is still there.
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"c.tvl"});
    }
};

// Makes a main function with a core application and no GUI, so the tests run without a display.
// The moc output is included after it because the class with Q_OBJECT is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(TestCollectionFile)
#include "tst_collection_file.moc"
