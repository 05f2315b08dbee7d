/*
 * Works out what format a file or a block of bytes is in and adds its recipes to a book. The path
 * and byte entries both end in the Read that takes a device, which reads the head, lets Detect
 * choose the format, sets up the memory budget and turns UTF-16 into UTF-8. ReadFormat then passes
 * the device to a reader here or to ProgramImport. The head has been read by then, so the readers
 * here go back to the start. Problems go to the hook, while the counts of recipes read and skipped
 * go into the Result.
 */
#include "formats/FileImport.h"

#include "formats/ChapterIndex.h"
#include "formats/CodePage.h"
#include "formats/CooklangReader.h"
#include "formats/EncodingGuess.h"
#include "formats/ImportBudget.h"
#include "formats/ImportedRecipe.h"
#include "formats/Inflate.h"
#include "formats/MasterCookTextReader.h"
#include "formats/MasterCookXmlReader.h"
#include "formats/MealMasterReader.h"
#include "formats/PictureBytes.h"
#include "formats/ProgramImport.h"
#include "formats/RezKonvReader.h"
#include "formats/SchemaRecipeReader.h"
#include "formats/ZipArchive.h"
#include "model/RcpExtrasCodec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// 256 KiB, read at up to three places by EncodingSample, so a large file adds at most 768 KiB to
// the head.
constexpr qsizetype kSamplePiece = qsizetype(256) << 10;
// The largest JSON file read; the whole document is held in memory.
constexpr qint64 kMaxJsonSize = qint64(1) << 30;

QByteArray SkipSpace(const QByteArray& head)
{
    // Steps over a UTF-8 byte order mark and the blanks after it. At most 4096 bytes are returned,
    // so the tests Detect makes on the result, such as the search for "<html", see no further than
    // that.
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return head.mid(i, 4096);
}

// What a recipe added to the book keeps: the record and its texts.
constexpr qint64 kRecordCost = 256;

qint64 TextsCost(std::initializer_list<const QStringList*> lists)
{
    // Counts characters plus 2 for each line: lines of 10 and 20 characters give 34, and the cost
    // is kRecordCost plus TextCost(34).
    qint64 size = 0;
    for (const QStringList* list : lists)
        for (const QString& line : *list)
            size += line.size() + 2;
    return kRecordCost + ImportBudget::TextCost(size);
}

bool IsUtf16(const QByteArray& head)
{
    // Goes by the byte order mark alone. UTF-16 without one has a zero byte in each ASCII
    // character, so Detect takes such a text for binary data.
    return head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
}

bool HasUtf8Bom(const QByteArray& head)
{
    return head.startsWith("\xEF\xBB\xBF");
}

// Where the line that starts at pos ends: at LF, CR LF or a CR alone.
qsizetype LineEnd(const QByteArray& text, qsizetype pos)
{
    // Gives the place of the break itself, not the one after it, and the size of the text when no
    // break follows. At a CR LF it stops on the CR, so the caller has to step over both.
    const char* const data = text.constData();
    for (qsizetype i = pos; i < text.size(); ++i)
        if (data[i] == '\n' || data[i] == '\r')
            return i;
    return text.size();
}

void AddMealMasterRecipe(ChapterIndex& index, MealMasterRecipe& source, ImportBudget& budget)
{
    // Charged before the record is made, so the budget hears of the memory before it is taken.
    budget.Charge(TextsCost({&source.ingredients, &source.method, &source.categories, &source.notes}));
    ImportedRecipe recipe;
    recipe.line = source.line;
    recipe.name = source.title;
    recipe.ingredients = source.ingredients;
    recipe.method = source.method;
    recipe.notes = source.notes;
    recipe.tags = source.categories;
    recipe.servings = source.yield;
    recipe.rating = source.rating;
    recipe.MakeRecipe(*index.RecipesFor(recipe.Chapter()).InsertNew(nullptr, false));
}

FileImport::Result ReadMealMaster(QIODevice& file, const QByteArray& head, const QString& encoding, RcpBook& book,
                                  const FileImport::ProblemHook& problem, ImportBudget& budget)
{
    FileImport::Result result;
    QString name = encoding;
    // An encoding the caller names wins, then a byte order mark, and only then a guess from
    // samples of the file.
    if (name.isEmpty())
        name = HasUtf8Bom(head) ? QStringLiteral("utf-8") : EncodingGuess::Guess(FileImport::EncodingSample(file, head));
    const auto page = CodePage::Named(name);
    if (!page) {
        problem(0, QStringLiteral("unknown encoding %1").arg(name));
        return result;
    }
    // Needed because the head was read before and EncodingSample may have left the device anywhere
    // in the file.
    if (!file.seek(0)) {
        problem(0, file.errorString());
        return result;
    }
    ChapterIndex index(book);
    MealMasterReader reader(
        *page,
        [&](MealMasterRecipe& recipe) {
            AddMealMasterRecipe(index, recipe, budget);
            ++result.recipes;
        },
        [&](qint64 line, const QString& why) {
            // The count below goes by the closing words of the reader's message, so rewording
            // those messages changes the number of skipped recipes.
            problem(line, why);
            // A line that was cut between recipes loses no recipe.
            if (!why.endsWith(QLatin1String("passed over")))
                ++result.skipped;
        });
    reader.SetBudget(&budget);
    // Recipes are added through the callback while the file is read, so those before a read error
    // stay in the book and in the count.
    if (!reader.ReadAll(file))
        problem(0, QStringLiteral("cannot read: %1").arg(file.errorString()));
    return result;
}

QString JsonString(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// The extras the JSON export writes after a recipe's rating; those of
// pictures name them only, without their bytes, and are left out.
void JsonRecipeExtras(const QJsonObject& object, Recipe& recipe)
{
    // A key that is missing or of another type reads as an empty string, list or object or as 0,
    // so older or partial exports need no special case.
    RcpRecipeExtras extras;
    for (const QJsonValue& tag : object.value(QLatin1String("tags")).toArray())
        if (tag.isString() && !tag.toString().isEmpty())
            extras.m_tags.append(tag.toString());
    const QJsonObject servings = object.value(QLatin1String("servings")).toObject();
    const double amount = servings.value(QLatin1String("amount")).toDouble();
    extras.m_dServings = std::isfinite(amount) && amount > 0 ? amount : 0;
    extras.m_strServingsUnit = JsonString(servings, "unit");
    extras.m_strSource = JsonString(object, "source");
    const std::pair<const char*, qint32*> times[] = {{"prepMinutes", &extras.m_nPrepMinutes},
                                                     {"cookMinutes", &extras.m_nCookMinutes},
                                                     {"totalMinutes", &extras.m_nTotalMinutes}};
    for (const auto& [key, minutes] : times) {
        // The range is tested before the cast, as a double that does not fit qint32 has no defined
        // result. 90.7 becomes 90, and -5 becomes 0.
        const double value = object.value(QLatin1String(key)).toDouble();
        *minutes = value >= 0 && value <= RcpExtrasCodec::kMaxMinutes ? qint32(value) : 0;
    }
    recipe.SetExtras(std::move(extras));
}

// A book of the JSON export becomes a chapter, its chapters nested below it.
void AddJsonBook(RcpBook& into, const QJsonObject& source, qint64& recipes, ImportBudget& budget)
{
    budget.Charge(kRecordCost + ImportBudget::TextCost(JsonString(source, "description").size()));
    RcpBookNode* chapter = into.m_chapters.InsertNew(nullptr, false);
    chapter->m_strName = JsonString(source, "name");
    RcpBookExtras bookExtras;
    bookExtras.m_strDescription = JsonString(source, "description");
    chapter->SetExtras(std::move(bookExtras));
    // Calls itself for nested chapters, all adding to the same recipe counter and budget. The
    // subchapters are filled before this chapter's own recipes.
    for (const QJsonValue& value : source.value(QLatin1String("chapters")).toArray())
        AddJsonBook(*chapter, value.toObject(), recipes, budget);
    for (const QJsonValue& value : source.value(QLatin1String("recipes")).toArray()) {
        const QJsonObject object = value.toObject();
        qint64 size = 0;
        for (const char* key : {"name", "ingredients", "method", "notes", "source"})
            size += object.value(QLatin1String(key)).toString().size();
        for (const QJsonValue& tag : object.value(QLatin1String("tags")).toArray())
            size += tag.toString().size() + 16;
        budget.Charge(kRecordCost + ImportBudget::TextCost(size));
        // The counter runs through the whole file, not per chapter, so the time is checked at
        // recipes 0, 1024, 2048 and so on, even when the chapters are small.
        if (recipes % 1024 == 0)
            budget.CheckTime();
        RecipeNode* recipe = chapter->m_recipes.InsertNew(nullptr, false);
        recipe->m_strName = JsonString(object, "name");
        recipe->m_strIngredients = JsonString(object, "ingredients");
        recipe->m_strMethod = JsonString(object, "method");
        recipe->m_strNotes = JsonString(object, "notes");
        // Held within the range of qint16, as a plain cast would wrap: 40000 is stored as 32767
        // and not as a negative rating. A missing rating is 0.
        recipe->m_nRating = qint16(qBound(-32768, object.value(QLatin1String("rating")).toInt(), 32767));
        JsonRecipeExtras(object, *recipe);
        ++recipes;
    }
}

FileImport::Result ReadTarvelJson(QIODevice& file, RcpBook& book, const FileImport::ProblemHook& problem,
                                  ImportBudget& budget)
{
    FileImport::Result result;
    if (file.size() > kMaxJsonSize) {
        problem(0, QStringLiteral("JSON file larger than %1 MB").arg(kMaxJsonSize >> 20));
        return result;
    }
    file.seek(0);
    // The file's bytes and the document made of them, while the books are made.
    ImportBudget::Hold hold(&budget);
    // The cost is charged before the read, and that of the document before the parse, so the
    // budget can object before the memory is taken.
    hold.Charge(file.size());
    QByteArray bytes = file.readAll();
    hold.Charge(ImportBudget::JsonCost(bytes));
    budget.CheckTime();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The parsed document no longer needs the text, so its memory is given back before the books
    // are built.
    bytes.clear();
    if (error.error != QJsonParseError::NoError) {
        // The offset is where the parser stopped; a line number needs the text.
        problem(0, QStringLiteral("broken JSON at byte %1: %2").arg(error.offset).arg(error.errorString()));
        return result;
    }
    // JSON without a "books" list gives an empty array here. The loop then adds nothing, and
    // ReadFormat reports that no recipe was found.
    for (const QJsonValue& value : document.object().value(QLatin1String("books")).toArray())
        AddJsonBook(book, value.toObject(), result.recipes, budget);
    return result;
}

void AddSchemaRecipe(ChapterIndex& index, SchemaRecipe& source, const QString& address, ImportBudget& budget,
                     FileImport::Result& result)
{
    // Gathers the single texts in a list so that TextsCost can count them along with the lists of
    // lines.
    const QStringList texts = {source.name, source.description, source.yield, source.author, source.url, source.basedOn};
    budget.Charge(TextsCost({&source.ingredients, &source.method, &source.categories, &source.keywords, &texts}));
    ImportedRecipe recipe;
    recipe.line = source.line;
    recipe.name = source.name;
    recipe.ingredients = source.ingredients;
    recipe.method = source.method;
    recipe.description = source.description;
    // The first category names the chapter.
    recipe.tags = source.categories + source.keywords;
    recipe.servings = source.yield;
    recipe.prepTime = source.prepTime;
    recipe.cookTime = source.cookTime;
    recipe.totalTime = source.totalTime;
    recipe.author = source.author;
    // The page the user took the recipe from, before the address it gives itself.
    recipe.url = address.isEmpty() ? source.url : address;
    recipe.source = source.basedOn;
    // Every picture given in the document; where it gives none, the first
    // one it names by a web address (pages name the same picture in
    // several sizes).
    QUrl picture;
    // Pictures held in the document are decoded here, and one that cannot be decoded is passed
    // over. Of the others the first address is kept, made absolute against the page's address when
    // there is one, since pages often give relative ones.
    for (const SchemaRecipe::Image& image : source.images) {
        if (PictureBytes::IsDataAddress(image.address)) {
            ImportedRecipe::Picture decoded{QByteArray(), image.caption};
            if (!PictureBytes::FromDataAddress(image.address, &decoded.bytes))
                continue;
            budget.Charge(decoded.bytes.size());
            recipe.pictures.push_back(std::move(decoded));
        } else if (picture.isEmpty()) {
            picture = address.isEmpty() ? QUrl(image.address) : QUrl(address).resolved(QUrl(image.address));
        }
    }
    RecipeNode* node = index.RecipesFor(recipe.Chapter()).InsertNew(nullptr, false);
    recipe.MakeRecipe(*node);
    // Only http and https addresses are passed on, so a relative address that had no page to
    // resolve it against is dropped. The result keeps a pointer to the new node and can be used
    // for this only as long as the node lives in the book.
    const QString scheme = picture.scheme().toLower();
    if (recipe.pictures.empty() && picture.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        result.pictures.push_back({node, picture});
}

// The bytes as UTF-8: in the code page named, else as they are when they are
// UTF-8, else in the code page their letters suggest.
QByteArray AsUtf8(const QByteArray& bytes, const QString& encoding, const FileImport::ProblemHook& problem,
                  ImportBudget::Hold& hold, bool* ok)
{
    *ok = true;
    // A named encoding is applied even when the bytes are valid UTF-8; the test for UTF-8 and the
    // guess are for a caller who names none. The guess looks at the first kHeadSize bytes, while
    // IsUtf8 looks at the whole text.
    QString name = encoding;
    if (name.isEmpty()) {
        if (EncodingGuess::IsUtf8(bytes))
            return bytes;
        name = EncodingGuess::Guess(bytes.left(FileImport::kHeadSize));
    }
    const auto page = CodePage::Named(name);
    if (!page) {
        problem(0, QStringLiteral("unknown encoding %1").arg(name));
        *ok = false;
        return {};
    }
    if (page->IsUtf8())
        return bytes;
    // The text, then its UTF-8 of up to three bytes a byte.
    hold.Charge(5 * bytes.size());
    return page->Decode(bytes).toUtf8();
}

// JSON-LD, or the JSON-LD blocks of a web page.
FileImport::Result ReadSchema(QIODevice& device, bool page, const QString& address, const QString& encoding,
                              RcpBook& book, const FileImport::ProblemHook& problem, ImportBudget& budget)
{
    FileImport::Result result;
    // Web pages have a limit of their own. The size is tested before the read, so a file over the
    // limit costs no memory.
    const qint64 limit = page ? FileImport::kMaxPageSize : kMaxJsonSize;
    if (device.size() > limit) {
        problem(0, QStringLiteral("%1 larger than %2 MB").arg(page ? QStringLiteral("web page") : QStringLiteral("JSON file"))
                       .arg(limit >> 20));
        return result;
    }
    if (!device.seek(0)) {
        problem(0, device.errorString());
        return result;
    }
    // The bytes, and the UTF-8 they may be made into, while they are read.
    ImportBudget::Hold hold(&budget);
    hold.Charge(device.size());
    bool ok = false;
    // As much as the device holds: a read of the limit would take that much
    // memory first, however small the file.
    const QByteArray text = AsUtf8(device.read(std::min(limit, device.size())), encoding, problem, hold, &ok);
    if (!ok)
        return result;
    ChapterIndex index(book);
    SchemaRecipeReader reader(
        [&](SchemaRecipe& recipe) {
            AddSchemaRecipe(index, recipe, address, budget, result);
            ++result.recipes;
        },
        [&](qint64 line, const QString& why, bool lost) {
            // Not every message means a lost recipe; the reader's flag says which do, and only
            // those count as skipped.
            problem(line, why);
            if (lost)
                ++result.skipped;
        });
    reader.SetBudget(&budget);
    if (page)
        reader.ReadHtml(text);
    else
        reader.ReadJson(text);
    // Said only when nothing was read or skipped. After a skipped recipe the hook has already
    // heard the reason.
    if (result.recipes == 0 && result.skipped == 0)
        problem(0, page ? QStringLiteral("a web page without a schema.org recipe")
                        : QStringLiteral("JSON without a schema.org recipe"));
    return result;
}

} // namespace

FileImport::Format FileImport::Detect(const QByteArray& head)
{
    // The head is turned into UTF-8 and tested again by the same rules. The bytes FF and FE do not
    // occur in UTF-8, so this goes just one level deep.
    if (IsUtf16(head))
        return Detect(QString(QStringDecoder(QStringDecoder::Utf16)(head)).toUtf8());
    if (head.isEmpty())
        return Format::empty;
    // Zip and gzip must be tested before the search for zero bytes below, as compressed data
    // usually holds some and would be taken for plain binary data.
    if (ZipArchive::IsZip(head))
        return Format::paprikaArchive;
    if (Inflate::IsGzip(head))
        return Format::paprikaRecipe;
    if (head.contains('\0'))
        return Format::binary;
    const QByteArray start = SkipSpace(head);
    if (start.isEmpty())
        return Format::empty;
    // Must come before the general JSON test, which any text starting with a brace passes. The
    // match is exact, so the same key written with blanks around it is read as JSON-LD.
    if (start.startsWith("{\"books\":"))
        return Format::tarvelJson;
    if (start.startsWith('{') || start.startsWith('['))
        return Format::jsonLd;
    const QByteArray lower = start.toLower();
    if (lower.startsWith('<') && MasterCookXmlReader::IsMx2(lower))
        return Format::masterCookXml;
    if (lower.startsWith('<')
        && (lower.contains("<html") || lower.contains("<!doctype html") || lower.contains("<head")
            || lower.contains("<body") || lower.contains("<meta") || lower.contains("<script")))
        return Format::html;
    qsizetype pos = HasUtf8Bom(head) ? 3 : 0;
    QString previous;
    while (pos < head.size()) {
        const qsizetype end = LineEnd(head, pos);
        // Latin-1 turns each byte into one character and cannot fail, so ASCII header words can be
        // found before the encoding is known. 200 characters are enough for a header and keep a
        // file without line breaks from being copied whole.
        const QString line = QString::fromLatin1(head.constData() + pos, std::min<qsizetype>(end - pos, 200));
        if (MealMasterReader::IsHeader(line) || MealMasterReader::IsHeaderBeforeTitle(previous, line))
            return Format::mealMaster;
        if (MasterCookTextReader::IsHeader(line))
            return Format::masterCookText;
        if (RezKonvReader::IsHeader(previous, line) || RezKonvReader::IsHeader(line, QString()))
            return Format::rezKonv;
        previous = line;
        // A CR LF is one line break: the Title line must follow its header.
        pos = end + (end + 1 < head.size() && head[end] == '\r' && head[end + 1] == '\n' ? 2 : 1);
    }
    // Reached only when no line of the head matched a header of the other text formats.
    if (CooklangReader::LooksLikeCooklang(head))
        return Format::cooklang;
    // Control characters other than the usual white space: not text.
    qsizetype controls = 0;
    // The cast is needed where char is signed: a Cyrillic letter in a single-byte code page would
    // be negative there and count as a control character.
    for (const char c : head)
        if ((unsigned char)c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != 0x1A)
            ++controls;
    // More than one control character in a hundred bytes means binary. In a head of 4096 bytes 41
    // of them are enough (4100 > 4096), while 40 are not.
    return controls * 100 > head.size() ? Format::binary : Format::unknown;
}

QByteArray FileImport::EncodingSample(QIODevice& device, const QByteArray& head)
{
    QByteArray sample = head;
    const qint64 size = device.size();
    if (device.isSequential() || size <= head.size())
        return sample;
    // Adds pieces from a quarter, half and three quarters of the file, as the head may be plain
    // ASCII and say nothing of the encoding. A file of 4,000,000 bytes is read at 1,000,000,
    // 2,000,000 and 3,000,000. The device is left where the last read ended, so callers must seek.
    for (int quarter = 1; quarter <= 3; ++quarter) {
        if (!device.seek(size / 4 * quarter))
            break;
        QByteArray piece = device.read(kSamplePiece);
        // A piece may begin and end inside a character, so only what lies between its first and
        // last LF is used. With fewer than two LFs there is no whole line, and the piece is passed
        // over.
        const qsizetype first = piece.indexOf('\n');
        const qsizetype last = piece.lastIndexOf('\n');
        if (first < 0 || last <= first)
            continue;
        sample += piece.mid(first, last - first + 1);
    }
    // The head's last line may be cut inside a character.
    return sample;
}

FileImport::Result FileImport::Read(const QString& path, const QString& encoding, RcpBook& book,
                                    const ProblemHook& problem, ImportBudget* budget)
{
    // A folder goes to ProgramImport as a whole; the encoding and the budget given here are not
    // handed on to it.
    if (QFileInfo(path).isDir())
        return ProgramImport::ReadFolder(path, book, problem);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem(0, QStringLiteral("cannot open: %1").arg(file.errorString()));
        return {};
    }
    return Read(file, QString(), encoding, book, problem, budget);
}

FileImport::Result FileImport::ReadBytes(const QByteArray& bytes, const QString& address, const QString& encoding,
                                         RcpBook& book, const ProblemHook& problem, ImportBudget* budget)
{
    // The buffer lets bytes already in memory take the same way as a file. The address goes along
    // so that a web page's recipes can name where they came from.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Read(buffer, address, encoding, book, problem, budget);
}

namespace {

FileImport::Result ReadFormat(QIODevice& file, const QByteArray& head, FileImport::Format format,
                              const QString& address, const QString& encoding, RcpBook& book,
                              const FileImport::ProblemHook& problem, ImportBudget& budget)
{
    using Format = FileImport::Format;
    FileImport::Result result;
    // Cases that return have given their own message or leave that to their reader. Those that
    // break share the check below for a file without recipes.
    switch (format) {
    case Format::empty:
        problem(0, QStringLiteral("empty file, no recipe"));
        return result;
    case Format::binary:
        problem(0, QStringLiteral("binary data, not a recipe file"));
        return result;
    case Format::jsonLd:
    case Format::html:
        // Says itself when it finds no recipe.
        return ReadSchema(file, format == Format::html, address, encoding, book, problem, budget);
    case Format::unknown:
        problem(0, QStringLiteral("no recipe in a known format (Meal-Master, schema.org JSON-LD, a web page, Tarvel JSON, "
                                  "Paprika, MasterCook, Cooklang or RezKonv)"));
        return result;
    case Format::paprikaRecipe:
    case Format::paprikaArchive:
    case Format::masterCookText:
    case Format::masterCookXml:
    case Format::cooklang:
    case Format::rezKonv:
        // Says itself when it finds no recipe.
        return ProgramImport::Read(format, file, head, encoding, book, problem);
    case Format::mealMaster:
        result = ReadMealMaster(file, head, encoding, book, problem, budget);
        break;
    case Format::tarvelJson:
        result = ReadTarvelJson(file, book, problem, budget);
        break;
    }
    if (result.recipes == 0 && result.skipped == 0)
        problem(0, QStringLiteral("no recipe found"));
    return result;
}

} // namespace

FileImport::Result FileImport::Read(QIODevice& file, const QString& address, const QString& encoding, RcpBook& book,
                                    const ProblemHook& problem, ImportBudget* budget)
{
    // Serves a caller who passes no budget and lasts for this one call.
    ImportBudget own;
    ImportBudget& share = budget ? *budget : own;
    const QByteArray head = file.read(kHeadSize);
    const Format format = Detect(head);
    // A limit below zero means none has been set, so it is worked out from this file's size, at a
    // different rate for web pages. A budget that has its limit is left alone, so a caller can use
    // one across several files.
    if (share.Limit() < 0)
        share.ShareFor(file.size(), format == Format::html ? kPageBytesPerByte : kFileBytesPerByte);
    // Empty and binary files lead only to a message, so their text is not converted even when it
    // starts with a UTF-16 mark.
    if (!IsUtf16(head) || format == Format::empty || format == Format::binary)
        return ReadFormat(file, head, format, address, encoding, book, problem, share);
    // The bytes, the text and its UTF-8, read as any UTF-8 file is.
    ImportBudget::Hold hold(&share);
    // For 1000 bytes of UTF-16 the text takes another 1000 and its UTF-8 at most 1500, three bytes
    // for each two, so 3500 in all stay within the 4000 charged.
    hold.Charge(4 * file.size());
    // The head has already been taken from the device, so it is put back in front of the rest;
    // that also works on a device that cannot seek.
    QByteArray utf8 = QString(QStringDecoder(QStringDecoder::Utf16)(head + file.readAll())).toUtf8();
    // The buffer reads from utf8 itself and not from a copy, so the array must stay alive and
    // unchanged until ReadFormat returns.
    QBuffer text(&utf8);
    text.open(QIODevice::ReadOnly);
    // The head is cut anew from the converted text, to match the device now being read. The
    // encoding is given as UTF-8 in place of the caller's, which no longer fits these bytes.
    return ReadFormat(text, utf8.left(kHeadSize), format, address, QStringLiteral("utf-8"), book, problem, share);
}
