// The extras after the last book: what a plain reader of the first version
// sees, exact round trips through saving and copying, pictures read on
// demand from the version read, and damaged extensions.

#include "model/ModelFixtures.h"

#include "model/Crc32.h"
#include "model/RcpClipboard.h"
#include "storage/CollectionExtension.h"
#include "storage/CollectionSink.h"
#include "storage/CollectionWriterSink.h"
#include "storage/FileOrder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace CollectionExtension;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7) ^ (i >> 8));
    return bytes;
}

// Every kind of extra: a book and a chapter with pictures and descriptions,
// a recipe with everything (one picture larger than a read window), one with
// a source only, one with none, and a second book with a pictured recipe.
void BuildRich(RcpBookList& books)
{
    RcpBookNode* soups = AddBook(books, QStringLiteral("Супы"));
    RcpBookExtras soupsExtras;
    soupsExtras.m_strDescription = QStringLiteral("Горячие и холодные");
    soupsExtras.m_pictures.push_back(RcpPicture::FromBytes("image/png", Pattern(300, 1), QStringLiteral("обложка")));
    soups->SetExtras(&soupsExtras);
    RcpBookNode* cold = soups->m_chapters.InsertNew(nullptr, false);
    cold->m_strName = QStringLiteral("Холодные");
    RcpBookExtras coldExtras;
    coldExtras.m_strDescription = QStringLiteral("Летом");
    cold->SetExtras(&coldExtras);
    RecipeNode* okroshka = AddRecipe(*cold, QStringLiteral("Окрошка"), 2);
    okroshka->m_strIngredients = QStringLiteral("квас\r\nогурцы");
    RcpRecipeExtras all;
    all.m_tags = QStringList{QStringLiteral("летнее"), QStringLiteral("быстро")};
    all.m_dServings = 4;
    all.m_strServingsUnit = QStringLiteral("порции");
    all.m_strSource = QStringLiteral("https://example.org/okroshka");
    all.m_nPrepMinutes = 20;
    all.m_nCookMinutes = 0;
    all.m_nTotalMinutes = 90;
    all.m_pictures.push_back(RcpPicture::FromBytes("image/jpeg", Pattern(4500, 2), QStringLiteral("в тарелке")));
    all.m_pictures.push_back(RcpPicture::FromBytes("image/webp", Pattern(5, 3)));
    okroshka->SetExtras(&all);
    AddRecipe(*soups, QStringLiteral("Борщ"));
    RcpRecipeExtras sourced;
    sourced.m_strSource = QStringLiteral("Книга о вкусной и здоровой пище, с. 42");
    AddRecipe(*soups, QStringLiteral("Щи"))->SetExtras(&sourced);
    RcpBookNode* salads = AddBook(books, QStringLiteral("Салаты"));
    RcpRecipeExtras pictured;
    pictured.m_pictures.push_back(RcpPicture::FromBytes("image/png", Pattern(1200, 4)));
    AddRecipe(*salads, QStringLiteral("Винегрет"))->SetExtras(&pictured);
}

void StripExtras(RcpBookList& books)
{
    qint64 b = 0;
    qint64 r = 0;
    for (RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        WalkInFileOrder(
            *book, b, r, [](qint64, RcpBook& x) { x.SetExtras(static_cast<const RcpBookExtras*>(nullptr)); },
            [](qint64, Recipe& x) { x.SetExtras(static_cast<const RcpRecipeExtras*>(nullptr)); });
}

QString PicturesText(const std::vector<RcpPicture>& pictures)
{
    QStringList out;
    for (const RcpPicture& p : pictures)
        out << QStringLiteral("%1 '%2' %3 %4").arg(p.m_strType, p.m_strCaption).arg(p.Size()).arg(
            Crc32(p.Bytes().constData(), p.Bytes().size()), 0, 16);
    return out.join(QLatin1Char(','));
}

QString ExtrasText(const RcpBookExtras* e)
{
    return e ? QStringLiteral("{%1|%2}").arg(e->m_strDescription, PicturesText(e->m_pictures)) : QString();
}

QString ExtrasText(const RcpRecipeExtras* e)
{
    if (!e)
        return QString();
    return QStringLiteral("{%1|%2 %3|%4|%5/%6/%7|%8}")
        .arg(e->m_tags.join(QLatin1Char(';')))
        .arg(e->m_dServings)
        .arg(e->m_strServingsUnit, e->m_strSource)
        .arg(e->m_nPrepMinutes)
        .arg(e->m_nCookMinutes)
        .arg(e->m_nTotalMinutes)
        .arg(PicturesText(e->m_pictures));
}

// Every record in file order with its extras, the picture bytes checked.
QStringList Records(const RcpBookList& books)
{
    QStringList out;
    qint64 b = 0;
    qint64 r = 0;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        WalkInFileOrder(
            *book, b, r, [&](qint64, const RcpBook& x) { out << x.m_strName + ExtrasText(x.GetExtras()); },
            [&](qint64, const Recipe& x) {
                out << x.m_strName + ':' + x.m_strIngredients + ':' + QString::number(x.m_nRating)
                        + ExtrasText(x.GetExtras());
            });
    return out;
}

// A reader of the first version of the format, as every program that reads
// it was written: the books and nothing after them. Returns the books in the
// form of Dump (ModelFixtures) and where it stopped, or an empty list when
// the bytes are no such file.
struct PlainRead {
    QStringList books;
    qint64 end = -1;
};

PlainRead ReadPlainVersion1(const QByteArray& bytes)
{
    PlainRead read;
    qint64 at = 0;
    bool ok = true;
    const auto need = [&](qint64 n) { return ok = ok && n >= 0 && at + n <= bytes.size(); };
    const auto byte = [&]() -> quint32 { return need(1) ? quint8(bytes[at++]) : 0; };
    const auto word = [&]() -> quint32 { quint32 v = byte(); return v | byte() << 8; };
    const auto dword = [&]() -> quint32 { quint32 v = word(); return v | word() << 16; };
    const auto text = [&]() -> QString {
        quint32 n = byte();
        bool wide = false;
        if (n == 0xFF) {
            n = word();
            if (n == 0xFFFE) {
                wide = true;
                n = byte();
                if (n == 0xFF)
                    n = word();
            }
            if (n == 0xFFFF)
                n = dword();
        }
        const qint64 size = qint64(n) * (wide ? 2 : 1);
        if (!need(size))
            return QString();
        const QByteArray raw = bytes.mid(at, size);
        at += size;
        return wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), n)
                    : RcpText::FromCodePage(raw.constData(), raw.size()).ToString();
    };
    std::function<QString()> book = [&]() -> QString {
        const QString name = text();
        QStringList chapters;
        for (qint32 i = 0, n = qint32(dword()); ok && i < n; ++i)
            chapters << book();
        QStringList recipes;
        for (qint32 i = 0, n = qint32(dword()); ok && i < n; ++i) {
            const QString recipe = text();
            text();
            text();
            text();
            const qint16 rating = qint16(word());
            recipes << (rating ? recipe + ':' + QString::number(rating) : recipe);
        }
        return name + '[' + chapters.join(',') + '|' + recipes.join(',') + ']';
    };
    if (!need(5) || bytes.left(4) != QByteArray("TVL\0", 4))
        return read;
    at = 5;
    for (qint32 i = 0, n = qint32(dword()); ok && i < n; ++i)
        read.books << book();
    if (ok)
        read.end = at;
    return read;
}

QStringList Dumps(const RcpBookList& books)
{
    QStringList out;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        out << Dump(*book);
    return out;
}

// The collection read from path, its records and the warning of the read.
struct Opened {
    QStringList records;
    QString warning;
    QString failure;
};

Opened Open(const QString& path, RcpBookList* keep = nullptr)
{
    Opened opened;
    RcpBookList books;
    CollectionReadOptions options;
    options.warning = &opened.warning;
    try {
        ReadCollectionFile(path, books, options);
    } catch (...) {
        opened.failure = DescribeOpenFailure(std::current_exception());
    }
    opened.records = Records(books);
    if (keep)
        while (RcpBookNode* book = books.m_pHead)
            keep->MoveIn(book, nullptr, false);
    return opened;
}

// The records as a streaming read hands them on, extras and all.
class Listener : public CollectionSink
{
public:
    QStringList m_records;
    void BeginBook(const RcpBook& book, int) override { m_records << book.m_strName + ExtrasText(book.GetExtras()); }
    void AddRecipe(const Recipe& x) override
    {
        m_records << x.m_strName + ':' + x.m_strIngredients + ':' + QString::number(x.m_nRating)
                + ExtrasText(x.GetExtras());
    }
    void EndBook() override {}
};

// Copies a collection file as --resave does, through the writer sink.
void CopyStreaming(const QString& from, const QString& to)
{
    WriteCollectionFile(
        to,
        [&](Archive& ar) {
            CollectionWriterSink writer(ar);
            ReadCollectionFile(from, writer);
        },
        0);
}

// The offset of each chunk header of an extension starting at start.
QList<qint64> ChunkStarts(const QByteArray& bytes, qint64 start)
{
    QList<qint64> starts;
    qint64 at = start + kHeaderSize;
    while (at + kChunkHeaderSize <= bytes.size()) {
        starts << at;
        const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + at + 4);
        at += kChunkHeaderSize + (quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
    }
    return starts;
}

QByteArray MakeChunk(const QByteArray& type, const QByteArray& payload)
{
    QByteArray out = type.left(4);
    const quint32 length = quint32(payload.size());
    const quint32 code = quint32(quint8(type[0])) << 24 | quint32(quint8(type[1])) << 16 | quint32(quint8(type[2])) << 8
        | quint32(quint8(type[3]));
    const quint32 crc = ChunkCrc(code, Crc32(payload.constData(), payload.size()), payload.size());
    for (quint32 v : {length, crc})
        for (int i = 0; i < 4; ++i)
            out.append(char(v >> (8 * i)));
    return out + payload;
}

// Bytes in memory that count how often they are read, and how much.
class CountingSource : public RcpByteSource
{
public:
    explicit CountingSource(const QByteArray& bytes) : m_bytes(bytes) {}
    qint64 Size() const override { return m_bytes.size(); }
    bool ReadAt(qint64 offset, char* data, qint64 size) const override
    {
        ++m_nReads;
        m_nBytes += size;
        if (offset < 0 || size < 0 || offset + size > m_bytes.size())
            return false;
        std::memcpy(data, m_bytes.constData() + offset, size_t(size));
        return true;
    }
    mutable int m_nReads = 0;
    mutable qint64 m_nBytes = 0;

private:
    QByteArray m_bytes;
};

} // namespace

class TestCollectionExtension : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void plainReaderSeesTheSameBooks();
    void roundTrips();
    void layoutOfOneRecipe();
    void picturesComeFromTheVersionRead();
    void picturesTakeNoMemory();
    void openReadsNoPictures();
    void recordsEndingLikeAnExtension();
    void everyTruncation();
    void damagedChunks_data();
    void damagedChunks();
    void damagedPictureReadsEmpty();
    void textEndingLikeAnExtension();
    void unknownChunks_data();
    void unknownChunks();

private:
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    QByteArray m_rich;   // BuildRich saved
    QByteArray m_plain;  // the same without extras
    QStringList m_records;
    QStringList m_plainRecords;
};

void TestCollectionExtension::init()
{
    RcpBookList books;
    BuildRich(books);
    m_records = Records(books);
    WriteCollectionFile(Path("rich.tvl"), books);
    StripExtras(books);
    m_plainRecords = Records(books);
    WriteCollectionFile(Path("plain.tvl"), books);
    m_rich = ReadAll(Path("rich.tvl"));
    m_plain = ReadAll(Path("plain.tvl"));
}

void TestCollectionExtension::plainReaderSeesTheSameBooks()
{
    // The books are written as the first version writes them, the extras after.
    QVERIFY(m_rich.size() > m_plain.size());
    QVERIFY(m_rich.startsWith(m_plain));
    const PlainRead plain = ReadPlainVersion1(m_plain);
    const PlainRead rich = ReadPlainVersion1(m_rich);
    QCOMPARE(rich.books, plain.books);
    QCOMPARE(rich.end, m_plain.size());
    RcpBookList books;
    BuildRich(books);
    QCOMPARE(rich.books, Dumps(books));
}

void TestCollectionExtension::roundTrips()
{
    RcpBookList books;
    const Opened opened = Open(Path("rich.tvl"), &books);
    QCOMPARE(opened.failure, QString());
    QCOMPARE(opened.warning, QString());
    QCOMPARE(opened.records, m_records);
    const RcpRecipeExtras* okroshka = books.m_pHead->m_chapters.m_pHead->m_recipes.m_pHead->GetExtras();
    QVERIFY(okroshka && okroshka->m_pictures.size() == 2 && okroshka->m_pictures[0].IsInSource());

    // Saved again, copied from the file; copied as it is read; both exact.
    WriteCollectionFile(Path("again.tvl"), books);
    QCOMPARE(ReadAll(Path("again.tvl")), m_rich);
    CopyStreaming(Path("rich.tvl"), Path("copy.tvl"));
    QCOMPARE(ReadAll(Path("copy.tvl")), m_rich);
    // Without extras nothing follows the books.
    CopyStreaming(Path("plain.tvl"), Path("plaincopy.tvl"));
    QCOMPARE(ReadAll(Path("plaincopy.tvl")), m_plain);

    // A streaming read hands every record its extras.
    Listener listener;
    ReadCollectionFile(Path("rich.tvl"), listener);
    QCOMPARE(listener.m_records, m_records);

    // The item clipboard's copy carries them, and still reads its pictures
    // once the collection is gone.
    GetRcpClipboard().SetBook(*books.m_pHead, RcpClipboard::kindBook);
    const QString copied = Records(books).mid(0, 5).join('\n');
    books.DeleteAll();
    RcpBookList pasted;
    GetRcpClipboard().PasteBookInto(*pasted.InsertNew(nullptr, false));
    GetRcpClipboard().Clear();
    QCOMPARE(Records(pasted).join('\n'), copied);
}

void TestCollectionExtension::layoutOfOneRecipe()
{
    // The byte example of doc/collection-format.md: one book "A" with one
    // recipe "B" tagged "x", with one 3-byte picture.
    RcpBookList books;
    RecipeNode* recipe = AddRecipe(*AddBook(books, "A"), "B");
    RcpRecipeExtras extras;
    extras.m_tags << "x";
    extras.m_pictures.push_back(RcpPicture::FromBytes("image/png", "\x89PN"));
    recipe->SetExtras(&extras);
    WriteCollectionFile(Path("one.tvl"), books);
    const QByteArray expected = Hex("54564C00 01 01000000 0141 00000000 01000000 0142 00 00 00 0000"
                                    "54564C58 0100"
                                    "72637058 3C000000 6F7EED07"
                                    "  00000000"
                                    "  01 25000000 01000000 09000000 696D6167652F706E67 00000000"
                                    "     0000000000000000 03000000 DEC87A3A"
                                    "  02 09000000 01000000 01000000 78"
                                    "70696358 03000000 DB6AEF4B 89504E"
                                    "58454E44 08000000 CB17CB08 1A00000000000000");
    QCOMPARE(ReadAll(Path("one.tvl")).toHex(' '), expected.toHex(' '));
}

void TestCollectionExtension::picturesComeFromTheVersionRead()
{
    RcpBookList books;
    Open(Path("rich.tvl"), &books);
    // Another program puts another file in its place, then it goes.
    WriteBytes(Path("other.tvl"), m_plain);
    QVERIFY(QFile::remove(Path("rich.tvl")));
    QVERIFY(QFile::rename(Path("other.tvl"), Path("rich.tvl")));
    QCOMPARE(Records(books), m_records);
    QVERIFY(QFile::remove(Path("rich.tvl")));
    QCOMPARE(Records(books), m_records);
    // Saved over the same name, the pictures come along.
    WriteCollectionFile(Path("rich.tvl"), books);
    QCOMPARE(ReadAll(Path("rich.tvl")), m_rich);
}

void TestCollectionExtension::picturesTakeNoMemory()
{
    // Pictures of 16 MB open within a memory limit of 1 MB: their bytes
    // stay in the file, and the texts are sized by the books alone.
    RcpBookList books;
    RcpRecipeExtras extras;
    extras.m_pictures.push_back(RcpPicture::FromBytes("image/jpeg", QByteArray(16 << 20, 'j')));
    AddRecipe(*AddBook(books, "A"), "B")->SetExtras(&extras);
    WriteCollectionFile(Path("big.tvl"), books);
    RcpBookList read;
    CollectionReadOptions options;
    options.memoryLimit = 1 << 20;
    ReadCollectionFile(Path("big.tvl"), read, options);
    QCOMPARE(read.m_pHead->m_recipes.m_pHead->GetExtras()->m_pictures[0].Size(), 16 << 20);
}

void TestCollectionExtension::openReadsNoPictures()
{
    // 2,000 recipes, every other with two pictures of 3 KB: opening reads the
    // record chunks in a few reads and not one byte of the pictures.
    RcpBookList books;
    RcpBookNode* book = AddBook(books, "A");
    for (int i = 0; i < 2000; ++i) {
        RecipeNode* recipe = AddRecipe(*book, QString::number(i));
        if (i % 2)
            continue;
        RcpRecipeExtras extras;
        extras.m_tags << QStringLiteral("tag %1").arg(i);
        extras.m_pictures.push_back(RcpPicture::FromBytes("image/jpeg", Pattern(3000, i)));
        extras.m_pictures.push_back(RcpPicture::FromBytes("image/png", Pattern(3000, i + 1)));
        recipe->SetExtras(&extras);
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    Archive store(out, Archive::store);
    StoreCollection(store, books);
    const QByteArray bytes = out.data();
    QVERIFY(bytes.size() > 6000 * 1000);

    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    Archive load(in, Archive::load);
    auto counting = std::make_shared<CountingSource>(bytes);
    load.SetSource(counting);
    RcpBookList read;
    QVERIFY(!LoadCollection(load, read).Any());
    QVERIFY2(counting->m_nReads < 20, qPrintable(QString::number(counting->m_nReads)));
    QVERIFY2(counting->m_nBytes < 2 * (bytes.size() - 6000 * 1000), qPrintable(QString::number(counting->m_nBytes)));
    QCOMPARE(Records(read), Records(books));
}

void TestCollectionExtension::recordsEndingLikeAnExtension()
{
    // The last book's name and its two counts of nothing end as an
    // extension's end does that points at the start of the file: the file
    // has no extension, and says nothing of one.
    RcpBookList books;
    AddRecipe(*AddBook(books, "A"), "B");
    const QByteArray end = MakeChunk("XEND", QByteArray(8, '\0'));
    AddBook(books, "C")->m_strName = RcpText::FromCodePage(end.constData(), kChunkHeaderSize);
    WriteCollectionFile(Path("notes.tvl"), books);
    const Opened opened = Open(Path("notes.tvl"));
    QCOMPARE(opened.warning, QString());
    QCOMPARE(opened.records, Records(books));
    CopyStreaming(Path("notes.tvl"), Path("copy.tvl"));
    QCOMPARE(ReadAll(Path("copy.tvl")), ReadAll(Path("notes.tvl")));
}

void TestCollectionExtension::everyTruncation()
{
    // However short the extension is cut, the books load as they are, what
    // is left of the extras is right, and the loss is told.
    // (A cut inside the magic leaves bytes no reader can tell from others
    // after the last book, which the first version passes over too.)
    for (qsizetype cut = m_plain.size() + 4; cut < m_rich.size(); ++cut) {
        WriteBytes(Path("cut.tvl"), m_rich.left(cut));
        const Opened opened = Open(Path("cut.tvl"));
        QVERIFY2(opened.failure.isEmpty(), qPrintable(QString::number(cut)));
        QVERIFY2(!opened.warning.isEmpty(), qPrintable(QString::number(cut)));
        QCOMPARE(opened.records.size(), m_records.size());
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            // Each record has its extras, or none, or (the one cut inside
            // its pictures) the pictures before the cut.
            const QString& got = opened.records[i];
            QVERIFY2(got == m_records[i] || got == m_plainRecords[i] || m_records[i].startsWith(got.chopped(1)),
                     qPrintable(QStringLiteral("%1: %2").arg(cut).arg(got)));
        }
    }
}

void TestCollectionExtension::damagedChunks_data()
{
    QTest::addColumn<int>("chunk");   // which chunk, in order
    QTest::addColumn<int>("offset");  // which byte of it (from its header)
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lengthPastEnd");
    QTest::addColumn<bool>("crcMadeAgain");  // the chunk's CRC made to match the damage
    // Chunks: 0 book "Супы", 1 chapter, 2 recipe "Окрошка", 3 recipe "Щи",
    // 4 recipe "Винегрет", 5 the pictures' bytes, 6 the end.
    QTest::newRow("type of a book chunk") << 0 << 0 << QByteArray("B") << false << false;
    QTest::newRow("type case of a recipe chunk") << 2 << 0 << QByteArray("R") << false << false;
    QTest::newRow("type of the picture chunk") << 5 << 1 << QByteArray("x") << false << false;
    QTest::newRow("CRC of the chapter chunk") << 1 << 8 << QByteArray("\xFF") << false << false;
    QTest::newRow("payload of a recipe chunk") << 2 << 20 << QByteArray("\x01\x02") << false << false;
    QTest::newRow("record number past the records") << 3 << 15 << QByteArray("\x70") << false << false;
    QTest::newRow("length of a record chunk") << 3 << 4 << QByteArray("\x03") << false << false;
    QTest::newRow("length past the end") << 2 << 4 << QByteArray() << true << false;
    QTest::newRow("length of the picture chunk past the end") << 5 << 4 << QByteArray() << true << false;
    QTest::newRow("the end chunk") << 6 << 12 << QByteArray("\x05") << false << false;
    QTest::newRow("the magic") << -1 << 0 << QByteArray("Q") << false << false;
    // The first picture of "Окрошка" placed where the picture bytes do not
    // reach, and with a length past them; the chunk reads.
    QTest::newRow("picture placed past the picture bytes") << 2 << 60 << Hex("000001") << false << true;
    QTest::newRow("picture longer than the picture bytes") << 2 << 68 << QByteArray("\xFF\xFF") << false << true;
}

void TestCollectionExtension::damagedChunks()
{
    QFETCH(int, chunk);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lengthPastEnd);
    QFETCH(bool, crcMadeAgain);
    const QList<qint64> starts = ChunkStarts(m_rich, m_plain.size());
    QCOMPARE(starts.size(), 7);
    QByteArray damaged = m_rich;
    const qint64 at = (chunk < 0 ? m_plain.size() : starts[chunk]) + offset;
    if (lengthPastEnd)
        damaged.replace(at, 4, Hex("FFFFFF7F"));
    else
        damaged.replace(at, bytes.size(), bytes);
    if (crcMadeAgain) {
        const qint64 header = starts[chunk];
        const qint64 length = starts[chunk + 1] - header - kChunkHeaderSize;
        const QByteArray remade = MakeChunk(damaged.mid(header, 4), damaged.mid(header + kChunkHeaderSize, length));
        damaged.replace(header, remade.size(), remade);
    }
    WriteBytes(Path("damaged.tvl"), damaged);
    const Opened opened = Open(Path("damaged.tvl"));
    QCOMPARE(opened.failure, QString());
    QVERIFY(!opened.warning.isEmpty());
    QVERIFY(opened.warning.startsWith(QLatin1String("Some of the extra data of damaged.tvl is damaged")));
    // Each record has its extras, or some of them: a picture of one may go.
    for (qsizetype i = 0; i < m_records.size(); ++i)
        QVERIFY2(opened.records[i] == m_records[i] || m_records[i].startsWith(opened.records[i].section('|', 0, -2)),
                 qPrintable(opened.records[i]));
    // Copied as --resave copies it, what is left reads back without loss.
    CopyStreaming(Path("damaged.tvl"), Path("repaired.tvl"));
    const Opened repaired = Open(Path("repaired.tvl"));
    QCOMPARE(repaired.warning, QString());
    QCOMPARE(repaired.records.size(), m_records.size());
    QVERIFY(ReadAll(Path("repaired.tvl")).startsWith(m_plain));
}

void TestCollectionExtension::textEndingLikeAnExtension()
{
    // A recipe whose notes end in bytes that read as an extension and its
    // end, the end naming a start within the notes: there is no extension,
    // the notes are as written, and nothing is said to be lost, also after
    // the collection is written again.
    const QByteArray file = QByteArray::fromHex(
                                   "54564c000101000000014100000000010000000542000800000054564c580100"
                                   "726370582c00000054564c000101000000fffffffeff00004444444444444444"
                                   "4444444444444444444444444444444444444444444444444444444444444444"
                                   "4444444444444444444444444444444400000000003f3f3f3f3f3f3f3f3f3f3f"
                                   "3f3f3f3f3f3f3f3f3f3f3f3f3f0000000078700069635803000000db6aef4b89"
                                   "504e58454e4408000000cb17cb081a00000000000000");
    WriteBytes(Path("text.tvl"), file);
    const Opened opened = Open(Path("text.tvl"));
    QCOMPARE(opened.failure, QString());
    QCOMPARE(opened.warning, QString());
    QVERIFY(!opened.records.isEmpty());
    for (const QString& record : opened.records)
        QVERIFY2(!record.contains(u'{'), qPrintable(record));
    CopyStreaming(Path("text.tvl"), Path("again.tvl"));
    QCOMPARE(ReadAll(Path("again.tvl")), file);
    QCOMPARE(Open(Path("again.tvl")).warning, QString());
}

void TestCollectionExtension::damagedPictureReadsEmpty()
{
    // A picture's bytes are checked when they are read, not when the file
    // opens. The picture bytes: the book's (300), then those of "Окрошка".
    QByteArray damaged = m_rich;
    const qint64 picture = ChunkStarts(m_rich, m_plain.size())[5] + kChunkHeaderSize + 300;
    damaged[picture + 100] = char(damaged[picture + 100] ^ 1);
    WriteBytes(Path("damaged.tvl"), damaged);
    RcpBookList books;
    const Opened opened = Open(Path("damaged.tvl"), &books);
    QCOMPARE(opened.warning, QString());
    const RcpPicture& shown = books.m_pHead->m_chapters.m_pHead->m_recipes.m_pHead->GetExtras()->m_pictures[0];
    QCOMPARE(shown.Size(), 4500);
    QVERIFY(shown.Bytes().isEmpty());
}

void TestCollectionExtension::unknownChunks_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("lossTold");
    QTest::addColumn<bool>("keptByCopy");
    QTest::newRow("critical") << QByteArray("ZZZZ") << true << false;
    QTest::newRow("ancillary, safe to copy") << QByteArray("zzzz") << false << true;
    QTest::newRow("ancillary, not safe to copy") << QByteArray("zzzZ") << false << false;
}

void TestCollectionExtension::unknownChunks()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, lossTold);
    QFETCH(bool, keptByCopy);
    // Put in after the chapter's chunk, with the end chunk made again.
    const QList<qint64> starts = ChunkStarts(m_rich, m_plain.size());
    const QByteArray unknown = MakeChunk(type, "future data");
    QByteArray bytes = m_rich.left(starts[6]);
    bytes.insert(starts[2], unknown);
    QByteArray start;
    for (int i = 0; i < 8; ++i)
        start.append(char(quint64(m_plain.size()) >> (8 * i)));
    bytes += MakeChunk("XEND", start);
    WriteBytes(Path("unknown.tvl"), bytes);

    const Opened opened = Open(Path("unknown.tvl"));
    QCOMPARE(opened.records, m_records);
    QCOMPARE(!opened.warning.isEmpty(), lossTold);
    CopyStreaming(Path("unknown.tvl"), Path("copy.tvl"));
    QCOMPARE(ReadAll(Path("copy.tvl")), keptByCopy ? bytes : m_rich);
}

QTEST_GUILESS_MAIN(TestCollectionExtension)
#include "tst_collection_extension.moc"
