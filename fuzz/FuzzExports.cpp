// Records built from any bytes (names and texts of any UTF-16 units, chapters
// nested at any depth) export to JSON that parses back to the same records,
// to text whose bytes match a plain character-by-character layout, and to a
// collection file that reads back to the same JSON.

#include "storage/Archive.h"
#include "model/CodePage1251.h"
#include "storage/CollectionFile.h"
#include "formats/JsonExport.h"
#include "model/RcpBook.h"
#include "formats/TextExport.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A text as the JSON parser gave it back, against the record's. QJsonDocument
// drops a U+FEFF at the start of a string although the export writes it as
// its UTF-8 bytes, like any other character.
void CheckText(const QJsonValue& parsed, const QString& text)
{
    const QString back = parsed.toString();
    Check(back == text || (text.startsWith(QChar(0xFEFF)) && back == text.mid(1)));
}

QString TakeText(FuzzedDataProvider& data)
{
    const size_t units = data.ConsumeIntegralInRange<size_t>(0, 40);
    QString text;
    for (size_t i = 0; i < units && data.remaining_bytes() >= 2; ++i) {
        // Mostly the characters collections hold, sometimes anything at all.
        const quint16 raw = data.ConsumeIntegral<quint16>();
        switch (raw % 4) {
        case 0: text += QChar(char16_t(raw >> 2 & 0x7F)); break;
        case 1: text += QChar(char16_t(0x0400 + (raw >> 2) % 0x60)); break;
        case 2: text += QChar(CodePage1251::ToUnicode(quint8(raw >> 8))); break;
        default: text += QChar(char16_t(raw)); break;
        }
    }
    return text;
}

constexpr size_t kMaxFuzzedDepth = 400;

void Build(FuzzedDataProvider& data, RcpBookList& books)
{
    std::vector<RcpBook*> open; // the current book and the chapters it is in
    while (data.remaining_bytes() > 0) {
        switch (data.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            open.assign(1, books.InsertNew(nullptr, false));
            open.back()->m_strName = TakeText(data);
            break;
        case 1:
        case 2:
            // The JSON parser that checks the export refuses documents nested
            // deeper than 1024 levels; the export's own depth is tested apart.
            if (open.empty() || open.size() >= kMaxFuzzedDepth)
                break;
            open.push_back(open.back()->m_chapters.InsertNew(nullptr, false));
            open.back()->m_strName = TakeText(data);
            break;
        case 3:
            if (open.size() > 1)
                open.pop_back();
            break;
        default: {
            if (open.empty())
                break;
            RecipeNode* recipe = open.back()->m_recipes.InsertNew(nullptr, false);
            recipe->m_strName = TakeText(data);
            recipe->m_strIngredients = TakeText(data);
            recipe->m_strMethod = TakeText(data);
            recipe->m_strNotes = TakeText(data);
            recipe->m_nRating = data.ConsumeIntegral<qint16>();
            break;
        }
        }
    }
}

// The text layout one character at a time, by searching the code page.
void AppendPlain(QByteArray& out, const QString& text)
{
    for (qsizetype i = 0; i < text.size() && text.at(i) != QChar(0); ++i) {
        const char16_t u = text.at(i).unicode();
        int byte = -1;
        for (int b = 0; b < 256 && byte < 0; ++b)
            if (CodePage1251::ToUnicode(quint8(b)) == u)
                byte = b;
        if (byte < 0 && text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out += byte < 0 ? '?' : char(byte);
    }
    out += "\r\n";
}

// The expected text layout and, from the JSON, whether each record came back.
void Walk(const RcpBook& book, const QJsonObject& json, QByteArray& text)
{
    CheckText(json.value("name"), book.m_strName);
    AppendPlain(text, book.m_strName);
    text += "\r\n";
    const QJsonArray chapters = json.value("chapters").toArray();
    Check(chapters.size() == book.m_chapters.m_nCount);
    qsizetype i = 0;
    for (const RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext)
        Walk(*c, chapters.at(i++).toObject(), text);
    const QJsonArray recipes = json.value("recipes").toArray();
    Check(recipes.size() == book.m_recipes.m_nCount);
    i = 0;
    for (const RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext) {
        const QJsonObject recipe = recipes.at(i++).toObject();
        CheckText(recipe.value("name"), r->m_strName);
        CheckText(recipe.value("ingredients"), r->m_strIngredients);
        CheckText(recipe.value("method"), r->m_strMethod);
        CheckText(recipe.value("notes"), r->m_strNotes);
        Check(recipe.value("rating").toInt(99999) == r->m_nRating);
        for (const RcpText* field : {&r->m_strName, &r->m_strIngredients, &r->m_strMethod, &r->m_strNotes})
            AppendPlain(text, *field);
        text += "\r\n";
    }
}

QByteArray Json(const RcpBookList& books)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteCollectionJson(out, books);
    return out.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    RcpBookList books;
    Build(data, books);

    const QByteArray json = Json(books);
    Check(json.endsWith("}\n"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    Check(error.error == QJsonParseError::NoError);
    const QJsonArray jsonBooks = document.object().value("books").toArray();
    Check(jsonBooks.size() == books.m_nCount);

    QByteArray expectedText;
    qsizetype i = 0;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        Walk(*book, jsonBooks.at(i++).toObject(), expectedText);
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    WriteCollectionText(text, books);
    Check(text.data() == expectedText);

    QBuffer file;
    file.open(QIODevice::WriteOnly);
    {
        Archive ar(file, Archive::store);
        StoreCollection(ar, books);
    }
    QBuffer input;
    input.setData(file.data());
    input.open(QIODevice::ReadOnly);
    RcpBookList back;
    Archive ar(input, Archive::load);
    SerializeCollection(ar, back);
    Check(Json(back) == json);
    return 0;
}
