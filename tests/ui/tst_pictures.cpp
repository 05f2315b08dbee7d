/*
 * Checks pictures on three paths: import from bytes, decoding through a cache with a limited
 * budget, and reading from dropped or pasted data. The inputs are drawn by Photo() and encoded by
 * Encode() at run time, so no sample files are needed, and SizeOf() reads back the size of what
 * was stored. The import tests are data driven and compare type, size and whether the bytes were
 * kept. The cache test counts reads of the source, since a repeated read is how a dropped picture
 * shows itself.
 */
#include "ui/PictureCache.h"
#include "ui/PictureImport.h"
#include "ui/PictureMime.h"
#include "PictureFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>


namespace {

// A photograph-like image (a gradient: nothing a codec makes tiny), with
// transparency when asked.
QImage Photo(int width, int height, bool transparent = false)
{
    // RGB32 has no alpha channel, so an opaque picture stays opaque in the encoded file. With
    // ARGB32 the ten leftmost columns are fully clear and the rest is opaque.
    QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Red grows with x and green with y: in a picture 300 wide, column 150 has red 150 * 255 / 300
    // = 127.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 128, transparent && x < 10 ? 0 : 255));
    return image;
}

QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    // The buffer writes straight into the array, which holds the whole encoded file once the
    // writer is done.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

QSize SizeOf(const QByteArray& bytes)
{
    QBuffer buffer;
    // The data has to be set before opening, because an open QBuffer does not accept new data.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader takes the size without decoding the pixels.
    return QImageReader(&buffer).size();
}

} // namespace

// Pictures as they come into a recipe and as the panes decode them.
class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    void importsPictures_data();
    void importsPictures();
    void refusesWhatIsNoPicture_data();
    void refusesWhatIsNoPicture();
    void decodesOnlyOnceWithinTheBudget();
    void readsDropsAndPastes();
};

void TestPictures::importsPictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shrink");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("sameBytes");

    // Already within the limit, so shrinking has nothing to do and the bytes must not be encoded a
    // second time.
    QTest::newRow("small JPEG as it came") << Encode(Photo(300, 200), "jpeg") << true << "image/jpeg" << QSize(300, 200)
                                          << true;
    // The longer side becomes 2048 and the other follows, rounded down: 1000 * 2048 / 3000 = 682.
    QTest::newRow("large JPEG made smaller")
        << Encode(Photo(3000, 1000), "jpeg") << true << "image/jpeg" << QSize(2048, 682) << false;
    QTest::newRow("large JPEG kept when asked")
        << Encode(Photo(3000, 1000), "jpeg") << false << "image/jpeg" << QSize(3000, 1000) << true;
    // Height decides here: 4096 is halved to 2048 and 500 to 250. An opaque PNG that has to be
    // encoded again becomes a JPEG.
    QTest::newRow("tall picture by its longer side")
        << Encode(Photo(500, 4096), "png") << true << "image/jpeg" << QSize(250, 2048) << false;
    // JPEG has no transparency, so a shrunk picture with clear pixels has to stay a PNG.
    QTest::newRow("transparent stays PNG")
        << Encode(Photo(2500, 2500, true), "png") << true << "image/png" << QSize(2048, 2048) << false;
    // A side equal to the limit is not over it, so the file is left alone.
    QTest::newRow("exactly the limit") << Encode(Photo(2048, 100), "png") << true << "image/png" << QSize(2048, 100)
                                       << true;
    // Small enough, but the format itself is changed, so the bytes differ although the size does
    // not.
    QTest::newRow("BMP stored as PNG") << Encode(Photo(40, 30), "bmp") << true << "image/png" << QSize(40, 30) << false;
    // WebP comes from an optional Qt plug-in; the row is added only where it can be written.
    if (QImageWriter::supportedImageFormats().contains("webp"))
        QTest::newRow("WebP as it came") << Encode(Photo(64, 48), "webp") << true << "image/webp" << QSize(64, 48)
                                         << true;
}

void TestPictures::importsPictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shrink);
    QFETCH(QString, type);
    QFETCH(QSize, size);
    QFETCH(bool, sameBytes);
    QString error;
    const std::optional<RcpPicture> picture = PictureImport::FromBytes(bytes, shrink, &error);
    // Stops the test before the empty optional is used below, and prints the reason given by the
    // import.
    QVERIFY2(picture, qPrintable(error));
    QCOMPARE(picture->m_strType, type);
    QCOMPARE(SizeOf(picture->Bytes()), size);
    // Compared with the flag, so it fails both when a picture to be kept was encoded again and
    // when one to be changed was not.
    QCOMPARE(picture->Bytes() == bytes, sameBytes);
}

void TestPictures::refusesWhatIsNoPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jpeg = Encode(Photo(300, 200), "jpeg");
    QTest::newRow("text") << QByteArray("Борщ: свёкла, капуста");
    QTest::newRow("nothing") << QByteArray();
    // The start is that of a real JPEG, so recognising the format is not enough to accept a file.
    QTest::newRow("the head of a JPEG") << jpeg.left(40);
    // The first 33 bytes of a PNG are its signature (8) and the header chunk (25). The size can
    // therefore be read, and the refusal has to come from the missing pixels.
    QTest::newRow("a PNG head and noise") << Encode(Photo(8, 8), "png").left(33) + QByteArray(5000, '\x5A');
}

void TestPictures::refusesWhatIsNoPicture()
{
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY(!PictureImport::FromBytes(bytes, true, &error));
    QCOMPARE(error, QStringLiteral("The file is not a picture Tarvel can read."));
}

// Follows the order of showing: first picture, its copy, second picture, first again. The counts
// of reads tell whether an image came from the cache or was decoded anew, so the calls cannot be
// reordered.
void TestPictures::decodesOnlyOnceWithinTheBudget()
{
    // Room for one of the decoded pictures (half a square each), not two.
    PictureCache cache(PictureCache::kMaxSide * PictureCache::kMaxSide / 2 * 4 * 3 / 2);
    using PictureFixtures::CountingSource;
    using PictureFixtures::InSource;
    // Lying and standing pictures of the same area take the same memory, four bytes a pixel:
    // together 2 units against a budget of 1.5.
    auto first = std::make_shared<CountingSource>(Encode(Photo(2600, 1300), "jpeg"));
    auto second = std::make_shared<CountingSource>(Encode(Photo(1300, 2600), "jpeg"));
    const RcpPicture a = InSource(first);
    const RcpPicture b = InSource(second);

    const QImage shown = cache.Image(a);
    QCOMPARE(shown.size(), QSize(PictureCache::kMaxSide, PictureCache::kMaxSide / 2));
    // A copy of the recipe in another window shares the decoded picture.
    const RcpPicture copy = a;
    QCOMPARE(cache.Image(copy).size(), shown.size());
    QCOMPARE(first->reads.load(), 1);

    QCOMPARE(cache.Image(b).size(), QSize(PictureCache::kMaxSide / 2, PictureCache::kMaxSide));
    QCOMPARE(second->reads.load(), 1);
    // The first went to make room and is read again.
    cache.Image(a);
    // The test still holds the image in "shown", but that does not keep the entry in the cache.
    QCOMPARE(first->reads.load(), 2);

    // Bytes that are no picture give none, and are not read at every showing.
    auto broken = std::make_shared<CountingSource>(QByteArray(4000, 'x'));
    const RcpPicture c = InSource(broken);
    QVERIFY(cache.Image(c).isNull());
    QVERIFY(cache.Image(c).isNull());
    // Two showings and one read: the failure is remembered too.
    QCOMPARE(broken->reads.load(), 1);
}

void TestPictures::readsDropsAndPastes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray jpeg = Encode(Photo(120, 80), "jpeg");
    const QString photo = dir.filePath(QStringLiteral("борщ.jpg"));
    const QString text = dir.filePath(QStringLiteral("рецепт.txt"));
    for (const auto& [path, bytes] : {std::pair{photo, jpeg}, std::pair{text, QByteArray("Борщ")}}) {
        // The file is closed at the end of each pass, so its bytes are on disk before the URLs are
        // read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QMimeData files;
    // One picture, one text file and one web address: the first gives a picture, the second an
    // error, the third neither.
    files.setUrls({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(text), QUrl(QStringLiteral("https://example.org/a.jpg"))});
    QVERIFY(PictureMime::MayHold(files));
    QStringList errors;
    std::vector<RcpPicture> pictures = PictureMime::Read(files, true, &errors);
    QCOMPARE(pictures.size(), size_t(1));
    QCOMPARE(pictures[0].Bytes(), jpeg);
    QCOMPARE(errors, QStringList{QStringLiteral("рецепт.txt: The file is not a picture Tarvel can read.")});

    // Bytes of an image type are taken as they are, before the image made of them.
    QMimeData bytes;
    bytes.setData(QStringLiteral("image/jpeg"), jpeg);
    // A different size from the JPEG above, so taking the wrong one of the two would show in the
    // bytes.
    bytes.setImageData(Photo(10, 10));
    pictures = PictureMime::Read(bytes, true);
    QCOMPARE(pictures.size(), size_t(1));
    QCOMPARE(pictures[0].Bytes(), jpeg);

    // Only a decoded image and no file bytes, so it has to be encoded here; its clear columns make
    // it a PNG.
    QMimeData image;
    image.setImageData(Photo(50, 40, true));
    pictures = PictureMime::Read(image, true);
    QCOMPARE(pictures.size(), size_t(1));
    QCOMPARE(pictures[0].m_strType, QStringLiteral("image/png"));
    QCOMPARE(SizeOf(pictures[0].Bytes()), QSize(50, 40));

    QMimeData plain;
    plain.setText(QStringLiteral("Борщ"));
    QVERIFY(!PictureMime::MayHold(plain));
    QVERIFY(PictureMime::Read(plain, true).empty());
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
