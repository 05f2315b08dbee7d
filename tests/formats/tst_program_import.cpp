/*
 * Checks how recipe files of several formats are recognised, read into a book and reported on.
 * Helpers build gzip, zip and text input in memory. Most tests write it to a temporary directory,
 * read it through FileImport and compare the book's Dump text, the first recipe's fields and the
 * list of problems with literal expectations. Two tests go through RunCli instead, to check the
 * exit code, the closing summary and the saved collection. One group of tests feeds damaged or
 * oversized input and expects a refusal or a cut with a message, in bounded memory and time.
 */
#include "model/ModelFixtures.h"

#include "cli/CliCommands.h"
#include "formats/CodePage.h"
#include "formats/ExtrasText.h"
#include "formats/FileImport.h"
#include "formats/PaprikaReader.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <new>
#include <sys/resource.h>
#include <unistd.h>

#include <zip.h>
#include <zlib.h>

#include <functional>

namespace {

// QVERIFY and QCOMPARE only return from the function they stand in, so a failed write marks the
// test as failed but the calling test still runs on with a missing or short file.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that can't be opened gives a marker text, not an empty array, so a before and after
// comparison can tell a collection that vanished from one that is empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Compresses in a single call. deflateBound gives the largest size the output can reach for this
// stream, so Z_FINISH completes at once and no loop is needed; the buffer is then cut to the bytes
// written.
QByteArray Gzip(const QByteArray& data)
{
    // Zeroed fields leave the allocator pointers null, which makes zlib use its own default
    // allocator.
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer in place of the zlib
    // ones.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Raw deflate data of size zero bytes, made of one flushed piece repeated:
// a few megabytes of it stand for gigabytes.
QByteArray DeflatedZeros(qint64 size)
{
    // One piece stands for 16 MiB of zeros. A size that is no multiple of that is rounded up by
    // the loop below, and ZerosCrc rounds the same way, so the data and its checksum agree.
    constexpr qint64 kPiece = qint64(16) << 20;
    const QByteArray zeros(kPiece, '\0');
    z_stream stream{};
    // Negative window bits give raw deflate with no header or trailer. That is what a zip member
    // holds, and it also lets a caller put a gzip header of its own in front.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // Deflate shrinks a run of zeros about a thousandfold, so 16 MiB come to some 16 KB and fit
    // here with much to spare.
    QByteArray piece(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_out = uInt(piece.size());
    // A full flush ends on a byte boundary and resets the compressor's state, so the piece refers
    // to nothing before it. Only because of that can copies be joined end to end and still decode.
    deflate(&stream, Z_FULL_FLUSH);
    piece.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    QByteArray data;
    // For 10 GiB this appends 640 copies of the piece.
    for (qint64 done = 0; done < size; done += kPiece)
        data += piece;
    // The flushed pieces don't carry the mark of a last block, so without these two bytes the
    // stream would count as unfinished.
    return data + QByteArray("\x03\x00", 2);  // an empty last block
}

// Finds the CRC-32 of size zeros without running over them all: one piece is summed, then
// crc32_combine64 works out the checksum of the joined data from the two checksums and the length
// of the second. For 10 GiB that is 640 cheap steps.
quint32 ZerosCrc(qint64 size)
{
    constexpr qint64 kPiece = qint64(16) << 20;
    const QByteArray zeros(kPiece, '\0');
    const uLong piece = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(kPiece));
    // Zero is the CRC of no data, so the first combination yields the piece's own checksum.
    uLong crc = 0;
    for (qint64 done = 0; done < size; done += kPiece)
        crc = crc32_combine64(crc, piece, kPiece);
    return quint32(crc);
}

// A zip archive written byte by byte, so that it can say what a hostile one
// says: wrong CRCs, sizes past 4 GB (in Zip64 fields), any names.
struct ZipMember {
    QByteArray name;
    QByteArray data;  // as stored
    quint16 method = 0;  // 0 stored, 8 deflated
    // Written to the headers as given. Zip neither computes nor checks it, so a caller that wants
    // a readable member must supply the CRC of the expanded bytes, as Stored does.
    quint32 crc = 0;
    // The default suits stored members, whose expanded and stored sizes are equal. A deflated
    // member has to state its size.
    qint64 size = -1;  // expanded; -1: data's own
};

// Zip numbers are little-endian, so the low byte goes first. Bits above the sixteenth are dropped
// without notice, which matters for the member counts in Zip.
void Put16(QByteArray& out, quint32 v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void Put32(QByteArray& out, quint32 v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void Put64(QByteArray& out, quint64 v)
{
    Put32(out, quint32(v));
    Put32(out, quint32(v >> 32));
}

// Builds two byte strings side by side: out takes each member's local header and data, directory
// takes the matching central entry. The directory and the end record follow at the end, since a
// reader starts from the end of the file and works back.
QByteArray Zip(const QList<ZipMember>& members)
{
    QByteArray out;
    QByteArray directory;
    for (const ZipMember& m : members) {
        const quint64 size = m.size < 0 ? quint64(m.data.size()) : quint64(m.size);
        // The largest 32-bit value is itself the sign that the real size is in the Zip64 field, so
        // a size equal to it already needs the wide form.
        const bool wide = size >= 0xFFFFFFFFu;
        QByteArray extra;
        if (wide) {
            // The Zip64 extra field has id 1 and a length of 16 for two 8-byte numbers. Their
            // order is fixed: the expanded size, then the stored one.
            Put16(extra, 1);
            Put16(extra, 16);
            Put64(extra, size);
            Put64(extra, quint64(m.data.size()));
        }
        // Writes the run of fields that local and central headers share. The central one differs
        // in its signature and in one more version field ahead of the common part; the name and
        // extra field are appended by the caller.
        const auto header = [&](QByteArray& to, bool central) {
            Put32(to, central ? 0x02014B50 : 0x04034B50);
            if (central)
                Put16(to, 45);
            Put16(to, wide ? 45 : 20);
            // No flags are set, so a reader takes the CRC and sizes from the headers and expects
            // no descriptor after the data.
            Put16(to, 0);
            Put16(to, m.method);
            Put32(to, 0);
            Put32(to, m.crc);
            // Both sizes get the marker, even when the stored one would fit in 32 bits, because
            // the extra field built above holds both.
            Put32(to, wide ? 0xFFFFFFFFu : quint32(m.data.size()));
            Put32(to, wide ? 0xFFFFFFFFu : quint32(size));
            Put16(to, quint32(m.name.size()));
            Put16(to, quint32(extra.size()));
        };
        header(directory, true);
        // These are the fields only a central entry has: comment length, disk number, internal and
        // external attributes.
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        // The offset of the member's local header is the length of out at this moment, so the
        // directory entry must be written before the local header is appended.
        Put32(directory, quint32(out.size()));
        directory += m.name + extra;
        header(out, false);
        out += m.name + extra + m.data;
    }
    // Taken before the directory is appended, as this is where the directory starts.
    const quint32 offset = quint32(out.size());
    out += directory;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    // The counts on this disk and in total keep just their low 16 bits: 100000 members are written
    // as 34464. A reader that names the true number, as the test of 100,000 members expects, has
    // to get it from the directory's entries.
    Put16(out, quint32(members.size()));
    Put16(out, quint32(members.size()));
    Put32(out, quint32(directory.size()));
    Put32(out, offset);
    Put16(out, 0);
    return out;
}

// Gives the member its correct CRC, so that a test built on it fails for the reason it is about
// and not for a bad checksum. The size of -1 makes Zip use the data's own length.
ZipMember Stored(const QByteArray& name, const QByteArray& data)
{
    return {name, data, 0, quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))), -1};
}

// The sample recipe behind several tests. Its ingredients hold an empty line and a double space,
// to show that the reader tidies them, and its photo is an 8-byte PNG signature plus 8 bytes of
// text, hence the size of 16 expected later. Changing a value here means changing the expectations
// in paprikaArchive and paprikaPhoto too.
QJsonObject PaprikaSoup()
{
    return QJsonObject{
        {"name", "Щи"},
        {"ingredients", "500 g cabbage\n\n2  carrots\n"},
        {"directions", "Chop the cabbage.\nSimmer for an hour."},
        {"notes", "Better the next day."},
        {"description", "A cabbage soup."},
        {"nutritional_info", "120 kcal"},
        {"rating", 4},
        {"categories", QJsonArray{"Soups", "Russian"}},
        {"servings", "4 servings"},
        {"source", "Grandma"},
        {"source_url", "https://example.com/shchi"},
        {"prep_time", "15 mins"},
        {"cook_time", "1 hr"},
        {"total_time", "1 hr 15 mins"},
        {"photo_data", QString::fromLatin1(QByteArray("\x89PNG\r\n\x1A\n picture").toBase64())},
        {"uid", "ABC-1"},
    };
}

QByteArray Json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An archive as Paprika writes one: a member per recipe, gzip JSON in it,
// made by libzip.
QByteArray PaprikaArchive(const QList<QJsonObject>& recipes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Closing the archive releases its reference to the target. This extra one keeps the buffer
    // alive so that the finished bytes can be read from it; the zip_source_free at the end gives
    // it back.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    // libzip is told not to copy or free the buffers and reads them only when the archive is
    // closed, so they must live until then. Growing the list moves the QByteArray objects but not
    // the heap data they point to.
    QList<QByteArray> held;
    for (const QJsonObject& recipe : recipes) {
        held.append(Gzip(Json(recipe)));
        zip_source_t* data = zip_source_buffer(archive, held.last().constData(), zip_uint64_t(held.last().size()), 0);
        const QByteArray name = (recipe.value("name").toString() + ".paprikarecipe").toUtf8();
        zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written to the target here, so its size and bytes can be asked for only after
    // this call.
    zip_close(archive);
    QByteArray bytes;
    zip_source_open(target);
    zip_stat_t stat;
    zip_source_stat(target, &stat);
    bytes.resize(qsizetype(stat.size));
    zip_source_read(target, bytes.data(), stat.size);
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

// The outcome of one import in comparable form: the book as Dump's text, the reported problems in
// order, and the counts the reader returned.
struct Imported {
    QString tree;
    QStringList problems;
    FileImport::Result result;
};

// Reads a file or folder into a fresh book. The book's name opens the dumped tree, which is why
// the expectations begin with "file".
Imported Import(const QString& path, const QString& bookName = "file")
{
    RcpBook book;
    book.m_strName = bookName;
    Imported imported;
    imported.result = FileImport::Read(path, QString(), book, [&](qint64 line, const QString& why) {
        // A problem with a line number reads as "30: recipe without a title"; one that belongs to
        // no line comes with zero or less and is kept without a prefix.
        imported.problems << (line > 0 ? QString::number(line) + ": " + why : why);
    });
    // In the dump the chapters stand before the bar and the recipes after it, with a rating after
    // a colon unless it is 0: "file[Soups[|Щи:1]|Tea]" is a chapter holding one recipe rated 1,
    // then an unrated recipe outside the chapters.
    imported.tree = Dump(book);
    return imported;
}

// The first recipe of the book read from path, its texts and rating in one list.
QStringList FirstRecipe(const QString& path, QString* tree = nullptr)
{
    RcpBook book;
    book.m_strName = "file";
    FileImport::Read(path, QString(), book, [](qint64, const QString&) {});
    if (tree)
        *tree = Dump(book);
    // If the book has chapters, only the first one's own recipes are looked at, not its
    // subchapters nor the recipes beside it. With no recipe there the list comes back empty, so a
    // caller that indexes into it must check its size first.
    const RecipeNode* recipe = book.m_chapters.m_pHead ? book.m_chapters.m_pHead->m_recipes.m_pHead : book.m_recipes.m_pHead;
    if (!recipe)
        return {};
    QString extras;
    // A recipe may have no extras. The last text is then empty, but the list still has its six
    // entries, so the others keep their places.
    if (const RcpRecipeExtras* e = recipe->GetExtras()) {
        QStringList pictures;
        for (const RcpPicture& picture : e->m_pictures)
            pictures << picture.m_strType + ":" + QString::number(picture.Size());
        // The parts are tags, servings, minutes as prepare/cook/total, source, and pictures as
        // type:size. "Soups,Russian|4 servings|15/60/75|...|image/png:16" shows 15 mins, 1 hr and
        // 1 hr 15 mins turned into minutes.
        extras = e->m_tags.join(",") + "|" + ExtrasText::Servings(e->m_dServings, e->m_strServingsUnit) + "|"
            + QStringLiteral("%1/%2/%3").arg(e->m_nPrepMinutes).arg(e->m_nCookMinutes).arg(e->m_nTotalMinutes) + "|"
            + e->m_strSource + "|" + pictures.join(",");
    }
    return {recipe->m_strName, recipe->m_strIngredients, recipe->m_strMethod, recipe->m_strNotes,
            QString::number(recipe->m_nRating), extras};
}

// Recipe texts are compared with CRLF between lines and none after the last, whatever line ends
// the imported file had.
QString Lines(const QStringList& lines)
{
    return lines.join("\r\n");
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table, and the
// slot without that ending runs once for each row. Tests that write files make their own temporary
// directory, so rows leave nothing behind for one another.
class TestProgramImport : public QObject
{
    Q_OBJECT

private slots:
    void detects_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("format");
        // The explicit length is needed because the bytes contain zeros, at which a plain literal
        // would end. The head of a zip is enough for this format; whether the archive holds
        // recipes is found out on reading, as the "other zip" row of hostileArchives shows.
        QTest::newRow("zip") << QByteArray("PK\x03\x04\x14\0\0\0", 8) << int(FileImport::Format::paprikaArchive);
        QTest::newRow("gzip") << QByteArray("\x1F\x8B\x08\0\0\0", 6) << int(FileImport::Format::paprikaRecipe);
        QTest::newRow("mxp") << QByteArray("\r\n          *  Exported from  MasterCook  *\r\n\r\n  Stew\r\n")
                             << int(FileImport::Format::masterCookText);
        QTest::newRow("mxp, Mac") << QByteArray("* Exported from MasterCook Mac *\n") << int(FileImport::Format::masterCookText);
        QTest::newRow("mx2") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE mx2 SYSTEM \"mx2.dtd\">\n<mx2 source=\"x\">")
                             << int(FileImport::Format::masterCookXml);
        QTest::newRow("rezkonv") << QByteArray("=====  REZKONV-Rezept - RezkonvSuite v1.4\n\nTitel: Kuchen\n")
                                 << int(FileImport::Format::rezKonv);
        // The word REZKONV is not required: a line of equals signs naming a Rezept, with the
        // German fields after it, is recognised too.
        QTest::newRow("rezkonv, other program") << QByteArray("===== Rezept =====x\n=====  Kochbuch\nTitel: Kuchen\n")
                                                << int(FileImport::Format::rezKonv);
        QTest::newRow("cooklang, marks") << QByteArray("Put @flour{200%g} in a #bowl{}.\n") << int(FileImport::Format::cooklang);
        QTest::newRow("cooklang, metadata") << QByteArray(">> servings: 2\nBoil @water.\n")
                                            << int(FileImport::Format::cooklang);
        QTest::newRow("cooklang, front matter") << QByteArray("---\ntitle: Tea\n---\nBoil @water.\n")
                                                << int(FileImport::Format::cooklang);
        QTest::newRow("meal-master stays") << QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: A\n")
                                           << int(FileImport::Format::mealMaster);
        // The letters "mx2" in the body of a web page must not turn it into MasterCook's XML.
        QTest::newRow("web page stays") << QByteArray("<!DOCTYPE html><html><body>mx2</body></html>")
                                        << int(FileImport::Format::html);
        // An @ inside a word is no ingredient mark, so ordinary prose with a mail address is not
        // taken for Cooklang.
        QTest::newRow("mail address") << QByteArray("Write to cook@example.com about the soup.\n")
                                      << int(FileImport::Format::unknown);
        QTest::newRow("equals signs") << QByteArray("===== notes\nsome text\n") << int(FileImport::Format::unknown);
    }
    void detects()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, format);
        // Detection is given the bytes alone, with no file name to go by.
        QCOMPARE(int(FileImport::Detect(head)), format);
    }

    // Every field a Paprika recipe has finds its place: the texts, the tags,
    // servings, times, source and photo, the notes lines, the rating on its own scale, the first category the chapter;
    // blank ingredient lines go and spacing is tidied.
    void paprikaArchive()
    {
        QTemporaryDir dir;
        // With no category this recipe belongs to no chapter, and its zero rating leaves no mark
        // in the tree.
        QJsonObject second{{"name", "Tea"}, {"directions", "Boil."}, {"rating", 0}};
        const QString path = dir.filePath("export.paprikarecipes");
        WriteAll(path, PaprikaArchive({PaprikaSoup(), second}));
        const Imported imported = Import(path);
        QCOMPARE(imported.problems, QStringList());
        QCOMPARE(imported.tree, QString("file[Soups[|Щи:1]|Tea]"));
        QString tree;
        // The record has one source field. The web address takes it, and the source's name moves
        // to a labelled line in the notes. Four stars become 1.
        QCOMPARE(FirstRecipe(path, &tree),
                 QStringList({"Щи", Lines({"500 g cabbage", "2 carrots"}), Lines({"Chop the cabbage.", "Simmer for an hour."}),
                              Lines({"Описание: A cabbage soup.", "Источник: Grandma", "Пищевая ценность: 120 kcal",
                                     "Better the next day."}),
                              "1", "Soups,Russian|4 servings|15/60/75|https://example.com/shchi|image/png:16"}));

        // A single recipe, gzip JSON alone, the same way.
        const QString single = dir.filePath("one.paprikarecipe");
        WriteAll(single, Gzip(Json(second)));
        QCOMPARE(Import(single).tree, QString("file[|Tea]"));
    }

    // Servings and times as the files word them become the record's fields;
    // what reads as no amount, or as no time of whole minutes the records
    // keep, stays a labelled notes line. A picture the records take (by its
    // bytes, not what a file calls it) is kept.
    void makeRecipe_data()
    {
        QTest::addColumn<QString>("servings");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("fields");  // amount, unit, minutes, picture type
        QTest::addColumn<QString>("notes");
        // Each row gives a servings text, a time text and the first bytes of a picture. The
        // expected type comes from the signature in those bytes.
        QTest::newRow("a number alone") << "4" << "45" << QByteArray("\x89PNG\r\n\x1A\n") << "4||45|image/png" << "";
        // An ISO 8601 duration: one hour and 30 minutes make 90.
        QTest::newRow("an amount and its word, ISO time")
            << "4 порции" << "PT1H30M" << QByteArray("\xFF\xD8\xFF") << "4|порции|90|image/jpeg" << "";
        // The four size bytes of the RIFF header are chosen without a zero, since one would end
        // the literal before the WEBP mark.
        QTest::newRow("a decimal comma, words")
            << "1,5 л" << "1 ч 30 мин" << QByteArray("RIFF\x10\x01\x01\x01WEBPVP8 ") << "1.5|л|90|image/webp" << "";
        QTest::newRow("fractions, English words") << "1 1/2 cups" << "1 hr 15 mins" << QByteArray() << "1.5|cups|75|" << "";
        QTest::newRow("a fraction, joined words") << "1/2 cake" << "1h30m" << QByteArray() << "0.5|cake|90|" << "";
        QTest::newRow("hours and minutes") << "12 Stück" << "1:30" << QByteArray() << "12|Stück|90|" << "";
        // Two days and three hours: 2 * 1440 + 180 = 3060 minutes.
        QTest::newRow("days, and") << "2 loaves" << "2 дн 3 ч" << QByteArray() << "2|loaves|3060|" << "";
        QTest::newRow("words joined by and") << "6" << "1 hour and 30 minutes" << QByteArray() << "6||90|" << "";
        QTest::newRow("German minutes") << "6" << "30 Min." << QByteArray() << "6||30|" << "";
        // A stated time of zero is understood and gives 0 minutes, with no notes line, unlike a
        // text that can't be read.
        QTest::newRow("a time of none") << "6" << "P0DT0H0M" << QByteArray() << "6||0|" << "";
        // Empty fields mean that the recipe has no extras at all, as even an extras record of
        // defaults would print its zeros and bars. The notes then carry both texts unchanged
        // behind their labels.
        QTest::newRow("a range, a night")
            << "4-6" << "ночь" << QByteArray() << "" << "Выход: 4-6|Время подготовки: ночь";
        // A month has no fixed number of minutes, so the text is kept as it stands.
        QTest::newRow("words first, months")
            << "Serves 4" << "P1M" << QByteArray() << "" << "Выход: Serves 4|Время подготовки: P1M";
        // A GIF is not a type the records take. It is dropped, with no extras made for it and no
        // line in the notes.
        QTest::newRow("no amount, seconds, a GIF")
            << "0 portions" << "10 s" << QByteArray("GIF89a") << "" << "Выход: 0 portions|Время подготовки: 10 s";
        QTest::newRow("longer than the records keep, minutes past the hour")
            << "4 (large)" << "99999999 мин" << QByteArray() << ""
            << "Выход: 4 (large)|Время подготовки: 99999999 мин";
        // Minutes after a colon must be below 60, so 1:75 is kept as text and not counted as 135.
        QTest::newRow("not hours and minutes") << "" << "1:75" << QByteArray() << "" << "Время подготовки: 1:75";
    }
    void makeRecipe()
    {
        QFETCH(QString, servings);
        QFETCH(QString, time);
        QFETCH(QByteArray, picture);
        QFETCH(QString, fields);
        QFETCH(QString, notes);
        ImportedRecipe imported;
        imported.name = "Щи";
        imported.servings = servings;
        imported.prepTime = time;
        // The second value is left empty, so the type that comes out can only have been found from
        // the bytes.
        if (!picture.isEmpty())
            imported.pictures.push_back({picture + " bytes", QString()});
        RecipeNode recipe;
        imported.MakeRecipe(recipe);
        QString got;
        // Without extras the text stays empty, which is what the rows with empty fields check.
        if (const RcpRecipeExtras* e = recipe.GetExtras())
            got = QString::number(e->m_dServings) + "|" + e->m_strServingsUnit + "|" + QString::number(e->m_nPrepMinutes)
                + "|" + (e->m_pictures.empty() ? QString() : e->m_pictures[0].m_strType);
        QCOMPARE(got, fields);
        QCOMPARE(QString(recipe.m_strNotes).replace("\r\n", "|"), notes);
    }

    // A small file takes memory in proportion to itself, not to the largest
    // file its format allows.
    void smallFileSmallMemory_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("JSON-LD") << QByteArray(R"({"@type":"Recipe","name":"Щи"})");
        QTest::newRow("a Paprika recipe") << Gzip(Json(QJsonObject{{"name", "Щи"}}));
        QTest::newRow("Cooklang") << QByteArray(">> servings: 4\nAdd @salt.\n");
    }
    // Limits the address space of the whole process to what it uses now plus 40 MiB, then reads a
    // tiny file. A reader that set aside a buffer for its largest allowed input, such as the 64 MB
    // named in hostileArchives, would go over the limit.
    void smallFileSmallMemory()
    {
        QFETCH(QByteArray, bytes);
        rlimit old;
        QCOMPARE(getrlimit(RLIMIT_AS, &old), 0);
        QFile statm("/proc/self/statm");
        QVERIFY(statm.open(QIODevice::ReadOnly));
        // The first number in statm is the process's total mapped size in pages, so it is
        // multiplied by the page size. It is the measure RLIMIT_AS applies to.
        const qint64 mapped = statm.readAll().split(' ').first().toLongLong() * sysconf(_SC_PAGESIZE);
        rlimit low = old;
        // Only the soft limit is lowered. The hard limit keeps its value, so the old soft limit
        // can be set again without privileges.
        low.rlim_cur = rlim_t(mapped + (qint64(40) << 20));
        QCOMPARE(setrlimit(RLIMIT_AS, &low), 0);
        RcpBook book;
        FileImport::Result result;
        bool refused = false;
        // The exception is caught here so that the limit is lifted before anything else runs.
        try {
            result = FileImport::ReadBytes(bytes, QString(), QString(), book, [](qint64, const QString&) {});
        } catch (const std::bad_alloc&) {
            refused = true;
        }
        // Must come before the checks on the result: a failed check returns from the slot, and the
        // low limit would then stay on for the tests that follow.
        QCOMPARE(setrlimit(RLIMIT_AS, &old), 0);
        QVERIFY(!refused);
        // Also catches a reader that gave up on a failed allocation without throwing.
        QCOMPARE(result.recipes, 1);
    }

    // The photo is read with the recipe, for the records to keep.
    void paprikaPhoto()
    {
        ImportedRecipe recipe;
        QString why;
        QVERIFY(PaprikaReader::FromJson(Json(PaprikaSoup()), &recipe, &why));
        QCOMPARE(recipe.pictures.size(), size_t(1));
        // The photo is base64 in the JSON, and the recipe must hold the decoded bytes.
        QCOMPARE(recipe.pictures[0].bytes, QByteArray("\x89PNG\r\n\x1A\n picture"));
        QCOMPARE(recipe.tags, QStringList({"Soups", "Russian"}));
    }

    void paprikaRating_data()
    {
        QTest::addColumn<int>("stars");
        QTest::addColumn<int>("rating");
        // Indexed by stars. One to five stars map to -2 to 2, with three in the middle at 0; no
        // stars means unrated and is 0 as well, so the two can't be told apart afterwards.
        const int ratings[] = {0, -2, -1, 0, 1, 2};
        for (int stars = 0; stars <= 5; ++stars)
            QTest::addRow("%d stars", stars) << stars << ratings[stars];
        // A value beyond five stars counts as unrated and is not cut down to the highest rating.
        QTest::newRow("out of range") << 9 << 0;
    }
    void paprikaRating()
    {
        QFETCH(int, stars);
        QFETCH(int, rating);
        ImportedRecipe recipe;
        QString why;
        QVERIFY(PaprikaReader::FromJson(Json({{"name", "A"}, {"rating", stars}}), &recipe, &why));
        QCOMPARE(recipe.rating, rating);
    }

    // Damaged and hostile archives each say why, and leave the collection
    // as it was; nothing of them takes memory beyond a member's bound.
    void hostileArchives_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = PaprikaArchive({PaprikaSoup()});
        // Half an archive has lost its directory and end record, which stand last.
        QTest::newRow("truncated") << "cut.paprikarecipes" << good.left(good.size() / 2) << "damaged zip archive";
        // 10 GiB is past what 32 bits can hold, so the first of these members also takes the Zip64
        // path in Zip.
        const qint64 huge = qint64(10) << 30;
        const QByteArray bomb = DeflatedZeros(huge);
        // This member states its true expanded size and checksum, so the bound on size is the only
        // reason to refuse it.
        QTest::newRow("member of 10 GB")
            << "bomb.paprikarecipes" << Zip({{"bomb.paprikarecipe", bomb, 8, ZerosCrc(huge), huge}})
            << "bomb.paprikarecipe: expands to more than 64 MB";
        // Here the zip layer shows nothing odd, as the stored member is as small as it says. The
        // growth is in the gzip stream inside it, so that layer needs its own bound. The ten bytes
        // are a minimal gzip header; no trailer follows, since reading has to stop long before the
        // end.
        QTest::newRow("member that hides 10 GB of gzip")
            << "gzip-bomb.paprikarecipes"
            << Zip({Stored("a.paprikarecipe", QByteArray("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10) + bomb)})
            << "a.paprikarecipe: expands to more than 64 MB";
        QTest::newRow("gzip of 10 GB alone") << "bomb.paprikarecipe" << QByteArray("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10) + bomb
                                             << "expands to more than 64 MB";
        // Forty bytes go past the 10-byte gzip header and end inside the compressed data.
        QTest::newRow("gzip cut short") << "cut.paprikarecipe" << Gzip(Json(PaprikaSoup())).left(40) << "gzip data cut short";
        QList<ZipMember> many;
        for (int i = 0; i < 100000; ++i)
            many.append(Stored(QByteArray::number(i), "x"));
        QTest::newRow("100,000 members") << "many.paprikarecipes" << Zip(many)
                                         << "zip archive of 100000 members, more than the 50000 read";
        // The recipe inside is sound, so in the next two rows the member's name alone is the
        // reason for the refusal.
        const QByteArray soup = Gzip(Json(PaprikaSoup()));
        QTest::newRow("name out of the archive")
            << "up.paprikarecipes" << Zip({Stored("../../soup.paprikarecipe", soup)})
            << "member name \"../../soup.paprikarecipe\" leads out of the archive";
        QTest::newRow("absolute name") << "abs.paprikarecipes" << Zip({Stored("/etc/soup.paprikarecipe", soup)})
                                       << "member name \"/etc/soup.paprikarecipe\" leads out of the archive";
        QTest::newRow("other zip") << "book.zip" << Zip({Stored("a.txt", "text"), Stored("b/c.xml", "<x/>")})
                                   << "a zip archive without Paprika recipes";
        ZipMember wrongCrc = Stored("soup.paprikarecipe", soup);
        // One flipped bit makes the stated checksum wrong while the data stays intact.
        wrongCrc.crc ^= 1;
        QTest::newRow("wrong CRC") << "crc.paprikarecipes" << Zip({wrongCrc}) << "soup.paprikarecipe: crc error";
    }
    // First imports a good recipe to create a collection, then the row's file into the same
    // collection. The second run must exit with 1, name the path and the reason, and leave the
    // collection's bytes as they were.
    void hostileArchives()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString tvl = dir.filePath("c.tvl");
        const QString first = dir.filePath("first.paprikarecipe");
        WriteAll(first, Gzip(Json(PaprikaSoup())));
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        QCOMPARE(RunCli({"tarvel", "--import", first, "--into", tvl}, out, err), 0);
        const QByteArray before = ReadAll(tvl);

        const QString path = dir.filePath(name);
        WriteAll(path, bytes);
        bytes.clear();
        // The buffer still holds the first run's messages. Clearing the bytes does not move the
        // write position, so it is set back to 0 as well.
        err.buffer().clear();
        err.seek(0);
        QCOMPARE(RunCli({"tarvel", "--import", path, "--into", tvl}, out, err), 1);
        const QString said = QString::fromUtf8(err.data());
        QVERIFY2(said.contains(path + ": " + message), qPrintable(said));
        // The number of skipped items may be 0 or 1, as the rows fail at different stages. What is
        // fixed is that no recipe and no file counts as imported, and that this summary is the
        // last line.
        QVERIFY(said.contains(QRegularExpression("\n0 recipes imported from 0 files, [01] skipped\n$")));
        // Compares bytes, so even rewriting the collection with the same recipes in another form
        // would show.
        QCOMPARE(ReadAll(tvl), before);
    }

    // Texts made to take time in proportion to the square of their size
    // are read in proportion to their size (a hang fails on ctest's timeout).
    void hostileTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("tree");
        // Each of 4194304 marks becomes "@a(", about 12 MB of opened notes. A reader that looked
        // for the closing bracket from each one to the end of the text would take quadratic time.
        QTest::newRow("Cooklang notes never closed") << "open.cook" << ">> title: A\n" + QByteArray(4 << 20, '@').replace("@", "@a(")
                                                     << "file[|A]";
        QJsonArray categories;
        // All the names differ, so a check for duplicates that went through the whole list for
        // each new tag would compare some 45 billion pairs.
        for (int i = 0; i < 300000; ++i)
            categories.append(QString::number(i));
        // The first category, "0", becomes the chapter, however many follow.
        QTest::newRow("Paprika, 300,000 categories")
            << "many.paprikarecipe" << Gzip(Json({{"name", "A"}, {"categories", categories}})) << "file[0[|A]|]";
    }
    void hostileTexts()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, tree);
        QTemporaryDir dir;
        WriteAll(dir.filePath(name), bytes);
        QCOMPARE(Import(dir.filePath(name)).tree, tree);
    }

    // MasterCook's text export: the fields above the columns, the
    // ingredients by the columns the rule shows, the directions, then the
    // labelled fields, the ratings (Overall out of ten), notes and nutrition.
    void masterCookText()
    {
        // The bytes \x93 and \x94 are curly quotes in cp1252, so the directions also test the code
        // page. The second recipe repeats the export header, which is what separates recipes, and
        // rates without an Overall.
        const QByteArray text = "\r\n"
                                "                     *  Exported from  MasterCook  *\r\n"
                                "\r\n"
                                "                                 Beef Stew\r\n"
                                "\r\n"
                                "Recipe By     : Jane Doe\r\n"
                                "Serving Size  : 6     Preparation Time :2:30\r\n"
                                "Categories    : Main Dish                        Beef\r\n"
                                "                Stews\r\n"
                                "\r\n"
                                "  Amount  Measure       Ingredient -- Preparation Method\r\n"
                                "--------  ------------  --------------------------------\r\n"
                                "   2      pounds        beef chuck -- cubed\r\n"
                                "                        salt and pepper -- to taste\r\n"
                                "     1/2  cup           red wine\r\n"
                                "\r\n"
                                "Toss the beef with flour.\r\n"
                                "\r\n"
                                "Brown in batches; \x93simmer\x94 two hours.\r\n"
                                "\r\n"
                                "                   - - - - - - - - - - - - - - - - - - - \r\n"
                                "\r\n"
                                "Source:\r\n"
                                "  \"The Stew Book\"\r\n"
                                "S(Internet Address):\r\n"
                                "  \"http://example.com/stew\"\r\n"
                                "Yield:\r\n"
                                "  \"6 bowls\"\r\n"
                                "Start to Finish Time:\r\n"
                                "  \"3:00\"\r\n"
                                "Ratings       : Family 8  Overall 9\r\n"
                                "\r\n"
                                "NOTES : Freezes well.\r\n"
                                "  Better the next day.\r\n"
                                "\r\n"
                                "Per Serving (excluding unknown items): 350 Calories; 12g Fat\r\n"
                                "\r\n"
                                "Nutr. Assoc. : 0 0 0 0\r\n"
                                "\r\n"
                                "                     *  Exported from  MasterCook  *\r\n"
                                "\r\n"
                                "                                 Toast\r\n"
                                "\r\n"
                                "Categories    : Breakfast\r\n"
                                "\r\n"
                                "  Amount  Measure       Ingredient -- Preparation Method\r\n"
                                "--------  ------------  --------------------------------\r\n"
                                "   1      slice         bread\r\n"
                                "\r\n"
                                "Toast it.\r\n"
                                "Ratings       : Taste 3  Looks 2\r\n";
        QTemporaryDir dir;
        const QString path = dir.filePath("stew.mxp");
        WriteAll(path, text);
        QString tree;
        // The categories come from two columns and a continuation line. Preparation 2:30 gives 150
        // minutes and Start to Finish 3:00 gives 180, with nothing for cooking. Yield goes to the
        // end of the notes under its own label because Serving Size already fills the servings,
        // and the Nutr. Assoc. line leaves no trace.
        QCOMPARE(FirstRecipe(path, &tree),
                 QStringList({"Beef Stew",
                              Lines({"2 pounds beef chuck -- cubed", "salt and pepper -- to taste", "1/2 cup red wine"}),
                              Lines({"Toss the beef with flour.", "Brown in batches; “simmer” two hours."}),
                              Lines({"Автор: Jane Doe", "Источник: The Stew Book",
                                     "Пищевая ценность: Per Serving (excluding unknown items): 350 Calories; 12g Fat",
                                     "Freezes well.", "Better the next day.", "Yield: 6 bowls"}),
                              "2", "Main Dish,Beef,Stews|6|150/0/180|http://example.com/stew|"}));
        // Without Overall, the ratings' mean (3 and 2 round to 3: -1).
        QCOMPARE(tree, QString("file[Main Dish[|Beef Stew:2],Breakfast[|Toast:-1]|]"));
    }

    // Either reader of a text export holds one recipe's lines at a time: a
    // recipe is cut after 20,000 lines and said to be, lines are counted on
    // through the cut, a recipe without a line is said at its header, and
    // what stands after RezKonv's closing line is no recipe's.
    void recipeLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("method"); // the first recipe's
        QTest::addColumn<QStringList>("problems");
        const QByteArray masterCook = "*  Exported from  MasterCook  *\r\n";
        const QByteArray rezKonv = "=====  REZKONV-Rezept - RezkonvSuite v1.4\r\n";
        const auto stirs = [](int count) { return QByteArray("Stir.\r\n").repeated(count); };
        // The title and the rule count towards the 20,000 lines, the header doesn't, so 19998
        // stirs remain. Line numbers: header 1, title 2, rule 3, stirs 4 to 20005, so the two bare
        // headers are on 20006 and 20007.
        QTest::newRow("MasterCook, cut")
            << "long.mxp"
            << masterCook + "Long\r\n--------  ------------  --------\r\n" + stirs(20002) + masterCook + masterCook
            << "file[|Long]" << Lines(QStringList(19998, "Stir."))
            << QStringList({"1: recipe longer than 20000 lines; the rest is passed over", "20006: recipe without a title",
                            "20007: recipe without a title"});
        QTest::newRow("RezKonv, cut")
            << "long.txt" << rezKonv + "Titel: Lang\r\n" + stirs(20001) + "=====\r\n" + rezKonv
            << "file[|Lang]" << QStringList(19999, "Stir.").join(' ')
            << QStringList({"1: recipe longer than 20000 lines; the rest is passed over", "20005: recipe without a title"});
        // A recipe with nothing but a title is accepted, and the line between the two recipes is
        // dropped without a problem being reported.
        QTest::newRow("RezKonv, between recipes")
            << "two.txt" << rezKonv + "Titel: Eins\r\n\r\nStir.\r\n=====\r\nNobody's.\r\n" + rezKonv + "Titel: Zwei\r\n"
            << "file[|Eins,Zwei]" << "Stir." << QStringList();
    }
    void recipeLines()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, tree);
        QFETCH(QString, method);
        QFETCH(QStringList, problems);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        WriteAll(path, text);
        const Imported imported = Import(path);
        QCOMPARE(imported.tree, tree);
        QCOMPARE(imported.problems, problems);
        const QStringList first = FirstRecipe(path);
        // FirstRecipe gives an empty list when it finds no recipe, so the size is checked before
        // the method is taken at index 2.
        QVERIFY(first.size() > 2);
        QCOMPARE(first.at(2), method);
    }

    // MasterCook's XML: the text in cp1252 under the ISO 8859-1 it claims
    // (the euro sign is 0x80 there), every element in its place.
    void masterCookXml_data()
    {
        QTest::addColumn<QByteArray>("declaration");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("ISO 8859-1, as MasterCook writes") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")
                                                          << "cp1252";
        // XML without a declaration would by the standard be UTF-8, but such a file is read as
        // cp1252 here.
        QTest::newRow("none") << QByteArray() << "cp1252";
        QTest::newRow("UTF-8") << QByteArray("<?xml version='1.0' encoding='UTF-8'?>") << "utf-8";
    }
    void masterCookXml()
    {
        QFETCH(QByteArray, declaration);
        QFETCH(QString, encoding);
        // The euro sign in the name shows which code page was used, as ISO 8859-1 has none. The
        // Summ list and the RTxt copy repeat the recipe's content and must add nothing to the
        // result.
        const QString text =
            "\n<!DOCTYPE mx2 SYSTEM \"mx2.dtd\">\n<mx2 source=\"MasterCook\">\n"
            "<Summ><Nam>Crème brûlée</Nam></Summ>\n"
            "<RcpE name=\"Crème brûlée €\" author=\"Chef\">\n"
            "<RTxt><![CDATA[the whole recipe again]]></RTxt>\n"
            "<Serv qty=\"4\"/><PrpT elapsed=\"0:20\"/><CTim elapsed=\"0:40\"/><TTim elapsed=\"1:00\"/>\n"
            "<CatS><CatT>Desserts</CatT><CatT>French</CatT></CatS>\n"
            "<IngR name=\"cream\" unit=\"cups\" qty=\"2\"><IPrp>cold</IPrp><INtI>123</INtI></IngR>\n"
            "<IngR name=\"For the top\" code=\"S\"/>\n"
            "<IngR name=\"sugar &amp; spice\" unit=\"tbsp\" qty=\"4\"/>\n"
            "<DirS><DirT>Heat the cream.</DirT><DirT>Bake.\n  Burn the top.</DirT></DirS>\n"
            "<Desc>Rich.</Desc><Srce>Paris book</Srce><AltS label=\"Internet\" source=\"https://example.com/cb\"/>\n"
            "<Yield unit=\"ramekins\" qty=\"4\"/><Natn>French</Natn><Nutr>300 kcal</Nutr><Note>Chill first.</Note>\n"
            "<RatS><RatE name=\"Taste\" value=\"10\"/><RatE name=\"Overall\" value=\"7\"/></RatS>\n"
            "</RcpE>\n<RcpE name=\"Plain\"><DirS><DirT>Eat.</DirT></DirS></RcpE>\n</mx2>\n";
        QTemporaryDir dir;
        const QString path = dir.filePath("book.mx2");
        // The declaration is plain ASCII, the same bytes in either encoding, so it can be put in
        // front of the encoded text.
        WriteAll(path, declaration + CodePage::Named(encoding)->Encode(text));
        QString tree;
        // An ingredient is put together as amount, unit, name, then the preparation after a double
        // dash; one with a name alone becomes a bare line. A line break inside a direction starts
        // a new line. The rating is 1 from Overall 7 alone: the mean with Taste's 10 would round
        // to 9, which gives 2 in masterCookText.
        QCOMPARE(FirstRecipe(path, &tree),
                 QStringList({"Crème brûlée €", Lines({"2 cups cream -- cold", "For the top", "4 tbsp sugar & spice"}),
                              Lines({"Heat the cream.", "Bake.", "Burn the top."}),
                              Lines({"Описание: Rich.", "Автор: Chef", "Источник: Paris book",
                                     "Пищевая ценность: 300 kcal", "Cuisine: French", "Chill first.",
                                     "Yield: 4 ramekins"}),
                              "1", "Desserts,French|4|20/40/60|https://example.com/cb|"}));
        QCOMPARE(tree, QString("file[Desserts[|Crème brûlée €:1]|Plain]"));
    }

    // XML that breaks off keeps the recipes before the break and says where.
    void masterCookXmlBroken()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("cut.mx2");
        WriteAll(path, "<?xml version=\"1.0\"?><mx2><RcpE name=\"A\"><DirS><DirT>x</DirT></DirS></RcpE>\n"
                       "<RcpE name=\"B\"><DirS><DirT>y</Dir");
        const Imported imported = Import(path);
        QCOMPARE(imported.tree, QString("file[|A]"));
        QCOMPARE(imported.result.skipped, 1);
        QCOMPARE(imported.problems.size(), 1);
        // Only the beginning is compared, which leaves the wording of the details after it free.
        QVERIFY2(imported.problems.first().startsWith("2: broken XML"), qPrintable(imported.problems.first()));
    }

    // A Cooklang file: front matter and ">>" metadata, the marks of the
    // steps and notes made words and the ingredients lines, comments gone, a section
    // a line of its own in both, the timer its time.
    void cooklang()
    {
        // Metadata comes in both forms, with the source as a nested block. The step lines are
        // wrapped, a block comment runs over a line end, and eggs are marked twice with the same
        // amount.
        const QByteArray text = "---\n"
                                "title: Pancakes\n"
                                "servings: 4\n"
                                "tags: [breakfast, sweet]\n"
                                "source:\n"
                                "  name: Grandma\n"
                                "  url: https://example.com/pancakes\n"
                                "---\n"
                                "-- a note to myself\n"
                                ">> prep time: 10 minutes\n"
                                ">> diet: vegetarian\n"
                                "\n"
                                "Crack @eggs{3} into a #large bowl{}, add @plain flour{125%g}\n"
                                "and @milk{250%ml}(cold).\n"
                                "\n"
                                "Whisk, then rest for ~{30%minutes}. Add @salt and @eggs{3}. [- not\n"
                                "this -]\n"
                                "> Any milk will do; serve with @sour cream{2%tbsp}.\n"
                                "== Serving ==\n"
                                "Serve with @maple syrup{} on a #plate.\n";
        QTemporaryDir dir;
        const QString path = dir.filePath("pancakes.cook");
        WriteAll(path, text);
        QString tree;
        // The repeated eggs are listed once, and an ingredient marked only in a note is listed
        // too. Wrapped lines join into one step. The timer's 30 minutes stay in the text and add
        // nothing to the times, 10/0/0. A key with no field of its own, such as diet, becomes a
        // labelled notes line.
        QCOMPARE(FirstRecipe(path, &tree),
                 QStringList({"Pancakes",
                              Lines({"3 eggs", "125 g plain flour", "250 ml milk (cold)", "salt", "2 tbsp sour cream", "Serving",
                                     "maple syrup"}),
                              Lines({"Crack eggs into a large bowl, add plain flour and milk.",
                                     "Whisk, then rest for 30 minutes. Add salt and eggs.", "Serving",
                                     "Serve with maple syrup on a plate."}),
                              Lines({"Источник: Grandma", "Посуда: large bowl, plate", "Diet: vegetarian",
                                     "Any milk will do; serve with sour cream."}),
                              "0", "breakfast,sweet|4|10/0/0|https://example.com/pancakes|"}));
        QCOMPARE(tree, QString("file[breakfast[|Pancakes]|]"));
    }

    // A folder of Cooklang files: its folders become chapters, a file
    // without a title is named after it, other files and hidden folders
    // are passed over, and on the command line the book is the folder's.
    void cooklangFolder()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("recipes");
        QVERIFY(QDir().mkpath(root + "/Soups/Cold"));
        QVERIFY(QDir().mkpath(root + "/.git"));
        QVERIFY(QDir().mkpath(root + "/Empty"));
        WriteAll(root + "/toast.cook", "Toast the @bread{2%slices}.\n");
        // The text is that of the Cooklang file above, so only the name keeps it out of the book.
        WriteAll(root + "/readme.txt", "Toast the @bread{2%slices}.\n");
        WriteAll(root + "/.git/x.cook", "Boil @water.\n");
        WriteAll(root + "/Soups/borscht.cook", ">> title: Борщ\n>> tags: Russian\nBoil @beets{3}.\n");
        WriteAll(root + "/Soups/Cold/okroshka.cook", "Mix @kvass{1%l}.\n");
        WriteAll(root + "/Soups/empty.cook", "-- nothing yet\n");
        const Imported imported = Import(root);
        // The folder decides the chapter: the tag "Russian" does not make one, as it would in a
        // single file. The folder with no files leaves no empty chapter.
        QCOMPARE(imported.tree, QString("file[Soups[Cold[|okroshka]|Борщ]|toast]"));
        // The problem names the file by its path from the imported folder and has no line number.
        QCOMPARE(imported.problems, QStringList({"Soups/empty.cook: a Cooklang file without steps or ingredients"}));
        QCOMPARE(imported.result.skipped, 1);

        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        const QString tvl = dir.filePath("c.tvl");
        // The slash at the end of the path must not leave the book without a name. The exit code
        // is 1 because one file was skipped, although three recipes came in; the summary counts
        // the whole folder as one file.
        QCOMPARE(RunCli({"tarvel", "--import", root + "/", "--into", tvl}, out, err), 1);
        QVERIFY2(err.data().endsWith("3 recipes imported from 1 files, 1 skipped\n"), err.data().constData());
        RcpBookList books;
        ReadCollectionFile(tvl, books);
        // Stops the test before the next line follows a null pointer, should the collection hold
        // no book.
        QVERIFY(books.m_pHead);
        QCOMPARE(Dump(*books.m_pHead), QString("recipes[Soups[Cold[|okroshka]|Борщ]|toast]"));
    }

    // RezKonv: the German fields, sections and "-" lines of the ingredients,
    // the source section, wrapped directions joined, in cp1252 unless UTF-8.
    void rezKonv_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("cp1252") << "cp1252";
        QTest::newRow("utf-8") << "utf-8";
    }
    void rezKonv()
    {
        QFETCH(QString, encoding);
        // The greeting above the first header belongs to no recipe. The second recipe has a
        // category but no title, so it must be reported and left out.
        const QString text = "Vorweg ein Gruß\r\n"
                             "=====  REZKONV-Rezept - RezkonvSuite v1.4\r\n"
                             "\r\n"
                             "Titel: Apfelkuchen\r\n"
                             "Kategorien: Kuchen, Backen\r\n"
                             "Menge: 1 Blech\r\n"
                             "\r\n"
                             "============================== TEIG ==============================\r\n"
                             "    250 g         Mehl\r\n"
                             "      1           Ei\r\n"
                             "                  -- verquirlt\r\n"
                             "\r\n"
                             "============================== BELAG =============================\r\n"
                             "      1 kg        Äpfel\r\n"
                             "\r\n"
                             "============================== QUELLE ============================\r\n"
                             "                  Omas Backbuch\r\n"
                             "                  -- Erfasst *RK* 01.03.2010 von\r\n"
                             "                  -- Hans Müller\r\n"
                             "\r\n"
                             "Den Teig kneten und\r\n"
                             "ausrollen.\r\n"
                             "\r\n"
                             "Äpfel darauf, backen.\r\n"
                             "\r\n"
                             ":Pro Portion: 250 kcal\r\n"
                             "\r\n"
                             "=====\r\n"
                             "\r\n"
                             "=====  REZKONV-Rezept - RezkonvSuite v1.4\r\n"
                             "\r\n"
                             "Kategorien: Ohne Titel\r\n"
                             "\r\n"
                             "=====\r\n";
        QTemporaryDir dir;
        const QString path = dir.filePath("kuchen.txt");
        WriteAll(path, CodePage::Named(encoding)->Encode(text));
        QString tree;
        // A "--" line continues the one above it, so "1 Ei" gains its word. The headings TEIG and
        // BELAG become ingredient lines, while the QUELLE section goes to the source field.
        // Directions are joined up to a blank line, and the line with a leading colon is taken as
        // nutrition.
        QCOMPARE(FirstRecipe(path, &tree),
                 QStringList({"Apfelkuchen", Lines({"TEIG", "250 g Mehl", "1 Ei verquirlt", "BELAG", "1 kg Äpfel"}),
                              Lines({"Den Teig kneten und ausrollen.", "Äpfel darauf, backen."}),
                              Lines({"Пищевая ценность: Pro Portion: 250 kcal"}),
                              "0", "Kuchen,Backen|1 Blech|0/0/0|Omas Backbuch Erfasst *RK* 01.03.2010 von Hans Müller|"}));
        QCOMPARE(tree, QString("file[Kuchen[|Apfelkuchen]|]"));
        QCOMPARE(Import(path).problems, QStringList({"30: recipe without a title"}));
    }
};

// Supplies a main with no GUI application, so the tests need no display. The include after it
// brings in the meta-object code, which a Q_OBJECT class defined in a .cpp file needs in that same
// file.
QTEST_GUILESS_MAIN(TestProgramImport)
#include "tst_program_import.moc"
