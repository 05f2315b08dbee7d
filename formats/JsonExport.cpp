/*
 * Writes recipes, the extras of books and whole collections as JSON straight into an ExportBuffer,
 * with no document tree in between. WriteCollectionJson makes the buffer over the device and
 * flushes it at the end; AppendCollectionJson runs the books through a JsonExportSink, which calls
 * back into AppendRecipeJson and AppendBookExtrasJson. Texts end in the string writers, which
 * reserve room for the worst case, write through a bare pointer and then advance the buffer by
 * what was really used. Optional members bring their own leading comma, so they can only follow a
 * member that is already written.
 */
#include "formats/JsonExport.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonExportSink.h"

#include "model/CodePage1251.h"

#include <QCryptographicHash>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Texts are converted a slice at a time, so the buffer never needs room for
// a whole long text at once. A slice may end one unit late, to keep a
// surrogate pair together.
constexpr qsizetype kSlice = 16 * 1024;
// The most bytes one UTF-16 unit can take: "\u001f".
constexpr qsizetype kMaxBytesPerUnit = 6;

char* PutUnicodeEscape(char* out, char16_t u)
{
    *out++ = '\\';
    *out++ = 'u';
    // Highest nibble first, with shifts 12, 8, 4 and 0: 0x001F gives 0, 0, 1, f. With the
    // backslash and the u that makes six bytes, the longest form any unit takes.
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = kHex[(u >> shift) & 0xF];
    return out;
}

// One UTF-16 unit that is not half of a pair: as it is in UTF-8, or escaped.
char* PutJsonUnit(char* p, char16_t u)
{
    if (u < 0x80) {
        // JSON asks for escapes only below 0x20 and for the quote and backslash, so 0x7F goes out
        // as it is.
        if (u >= 0x20 && u != '"' && u != '\\') {
            *p++ = char(u);
            return p;
        }
        switch (u) {
        case '"': return std::copy_n("\\\"", 2, p);
        case '\\': return std::copy_n("\\\\", 2, p);
        case '\b': return std::copy_n("\\b", 2, p);
        case '\f': return std::copy_n("\\f", 2, p);
        case '\n': return std::copy_n("\\n", 2, p);
        case '\r': return std::copy_n("\\r", 2, p);
        case '\t': return std::copy_n("\\t", 2, p);
        default: return PutUnicodeEscape(p, u);
        }
    }
    // Two bytes carry 11 bits: U+0416 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
    if (u < 0x800) {
        *p++ = char(0xC0 | (u >> 6));
        *p++ = char(0x80 | (u & 0x3F));
        return p;
    }
    if (QChar::isSurrogate(u))
        return PutUnicodeEscape(p, u); // a lone half has no UTF-8 form; its escape keeps it
    *p++ = char(0xE0 | (u >> 12));
    *p++ = char(0x80 | ((u >> 6) & 0x3F));
    *p++ = char(0x80 | (u & 0x3F));
    return p;
}


} // namespace

namespace {

void AppendNumber(ExportBuffer& out, qint64 value)
{
    const QByteArray digits = QByteArray::number(value);
    out.Append(digits.constData(), digits.size());
}

// Pictures by what they are, not their bytes: type, caption, size and SHA-256.
void AppendPicturesJson(ExportBuffer& out, const std::vector<RcpPicture>& pictures)
{
    // No pictures means no member at all, not an empty array.
    if (pictures.empty())
        return;
    out.AppendLiteral(",\"pictures\":[");
    bool first = true;
    for (const RcpPicture& picture : pictures) {
        if (!first)
            out.AppendLiteral(",");
        first = false;
        out.AppendLiteral("{\"type\":");
        AppendJsonString(out, picture.m_strType);
        if (!picture.m_strCaption.isEmpty()) {
            out.AppendLiteral(",\"caption\":");
            AppendJsonString(out, picture.m_strCaption);
        }
        out.AppendLiteral(",\"size\":");
        AppendNumber(out, picture.Size());
        // A picture whose bytes can no longer be read has no digest.
        const QByteArray bytes = picture.Bytes();
        if (bytes.size() == picture.Size()) {
            // Hex digits hold nothing that JSON escapes, so they are appended raw between the
            // quotes.
            const QByteArray sha = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
            out.AppendLiteral(",\"sha256\":\"");
            out.Append(sha.constData(), sha.size());
            out.AppendLiteral("\"");
        }
        out.AppendLiteral("}");
    }
    out.AppendLiteral("]");
}

} // namespace

// Writes nothing for a book without extras. The caller must have an object open with a member in
// it, as JsonExportSink::BeginBook has with the name, because what is written here starts with a
// comma.
void AppendBookExtrasJson(ExportBuffer& out, const RcpBook& book)
{
    const RcpBookExtras* extras = book.GetExtras();
    if (!extras)
        return;
    if (!extras->m_strDescription.isEmpty()) {
        out.AppendLiteral(",\"description\":");
        AppendJsonString(out, extras->m_strDescription);
    }
    AppendPicturesJson(out, extras->m_pictures);
}

void AppendRecipeJson(ExportBuffer& out, const Recipe& recipe)
{
    // The members from name to rating are written even when empty, which is what lets each later
    // one start with a comma.
    out.AppendLiteral("{\"name\":");
    AppendJsonString(out, recipe.m_strName);
    out.AppendLiteral(",\"ingredients\":");
    AppendJsonString(out, recipe.m_strIngredients);
    out.AppendLiteral(",\"method\":");
    AppendJsonString(out, recipe.m_strMethod);
    out.AppendLiteral(",\"notes\":");
    AppendJsonString(out, recipe.m_strNotes);
    out.AppendLiteral(",\"rating\":");
    const QByteArray rating = QByteArray::number(recipe.m_nRating);
    out.Append(rating.constData(), rating.size());
    if (const RcpRecipeExtras* extras = recipe.GetExtras()) {
        if (!extras->m_tags.isEmpty()) {
            out.AppendLiteral(",\"tags\":[");
            for (qsizetype i = 0; i < extras->m_tags.size(); ++i) {
                if (i)
                    out.AppendLiteral(",");
                AppendJsonString(out, extras->m_tags[i]);
            }
            out.AppendLiteral("]");
        }
        // Either half is enough to write both: a unit with no amount gives an amount of 0, and an
        // amount with no unit gives an empty text.
        if (extras->m_dServings != 0 || !extras->m_strServingsUnit.isEmpty()) {
            out.AppendLiteral(",\"servings\":{\"amount\":");
            // 17 significant digits bring any finite double back to the same value when read, at
            // the price of longer forms: 0.1 is written as 0.10000000000000001.
            const QByteArray amount = QByteArray::number(extras->m_dServings, 'g', 17);
            out.Append(amount.constData(), amount.size());
            out.AppendLiteral(",\"unit\":");
            AppendJsonString(out, extras->m_strServingsUnit);
            out.AppendLiteral("}");
        }
        if (!extras->m_strSource.isEmpty()) {
            out.AppendLiteral(",\"source\":");
            AppendJsonString(out, extras->m_strSource);
        }
        const std::pair<const char*, qint32> times[] = {{",\"prepMinutes\":", extras->m_nPrepMinutes},
                                                        {",\"cookMinutes\":", extras->m_nCookMinutes},
                                                        {",\"totalMinutes\":", extras->m_nTotalMinutes}};
        // A time of 0 counts as not given and is left out.
        for (const auto& [name, minutes] : times) {
            if (minutes) {
                out.Append(name, qsizetype(std::strlen(name)));
                AppendNumber(out, minutes);
            }
        }
        AppendPicturesJson(out, extras->m_pictures);
    }
    out.AppendLiteral("}");
}

void AppendJsonString(ExportBuffer& out, const RcpText& text)
{
    // A wide text goes to the QStringView overload; the rest of this method serves texts held as
    // one byte a character, where a table lookup replaces the conversion.
    if (text.IsWide()) {
        AppendJsonString(out, QStringView(text.Wide(), text.size()));
        return;
    }
    // Each byte of the code page has its UTF-8 form, or its escape, ready.
    static const std::array<std::array<char, 7>, 256> forms = [] {
        // In each row entry 0 is the length and entries 1 to 6 the bytes, so a line break has
        // length 2 and a control without a short escape has 6. The table is filled once, on the
        // first call, and C++ keeps other threads waiting until it is done.
        std::array<std::array<char, 7>, 256> table{};
        for (int b = 0; b < 256; ++b) {
            const char16_t u = CodePage1251::ToUnicode(static_cast<unsigned char>(b));
            char* end = PutJsonUnit(table[size_t(b)].data() + 1, u);
            table[size_t(b)][0] = char(end - (table[size_t(b)].data() + 1));
        }
        return table;
    }();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.Data());
    const qsizetype size = text.size();
    out.AppendLiteral("\"");
    for (qsizetype i = 0; i < size;) {
        // A text of 40000 bytes goes in slices of 16384, 16384 and 7232, so one reservation asks
        // for at most 98304 bytes.
        const qsizetype sliceEnd = std::min(size, i + kSlice);
        char* const start = out.Reserve((sliceEnd - i) * kMaxBytesPerUnit);
        char* p = start;
        for (; i < sliceEnd; ++i) {
            const std::array<char, 7>& form = forms[bytes[i]];
            // Copies six bytes whatever the form's length and moves on by the real length; the
            // next copy or the Advance below drops the surplus. It stays within the room because
            // six bytes were reserved for each unit, so the last copy fits too.
            std::memcpy(p, form.data() + 1, 6);
            p += form[0];
        }
        out.Advance(p - start);
    }
    out.AppendLiteral("\"");
}

namespace {

// Units [i, end) of a text of size units, a pair's second half past end
// taken along; returns the end of what was written.
char* PutJsonUnits(char* p, const char16_t* units, qsizetype& i, qsizetype end, qsizetype size)
{
    // The caller's i is moved on as units are taken and stops at end, or at end + 1 when a pair
    // straddles it. The look at a second half is bounded by size and not by end, or a pair cut by
    // a slice would come out as two escapes.
    while (i < end) {
        const char16_t u = units[i++];
        // Only escapes and lone halves of pairs take a call.
        if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
            *p++ = char(u);
        } else if (u >= 0x80 && u < 0x800) {
            p[0] = char(0xC0 | (u >> 6));
            p[1] = char(0x80 | (u & 0x3F));
            p += 2;
        } else if (u >= 0x800 && !QChar::isSurrogate(u)) {
            p[0] = char(0xE0 | (u >> 12));
            p[1] = char(0x80 | ((u >> 6) & 0x3F));
            p[2] = char(0x80 | (u & 0x3F));
            p += 3;
        } else if (QChar::isHighSurrogate(u) && i < size && QChar::isLowSurrogate(units[i])) {
            // U+1F600 comes as D83D DE00 and leaves as F0 9F 98 80: four bytes for two units, well
            // under the twelve reserved for them.
            const char32_t c = QChar::surrogateToUcs4(u, units[i++]);
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            p = PutJsonUnit(p, u);
        }
    }
    return p;
}

} // namespace

char* PutJsonString(char* out, QStringView text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype i = 0;
    *out++ = '"';
    // End and size are the same here, so a high half in last place finds no partner and goes out
    // as an escape.
    out = PutJsonUnits(out, units, i, text.size(), text.size());
    *out++ = '"';
    return out;
}

void AppendJsonString(ExportBuffer& out, QStringView text)
{
    const qsizetype size = text.size();
    // A text of up to 16384 units takes one reservation, quotes included, of at most 98306 bytes.
    // An empty one gives just the two quotes.
    if (size <= kSlice) {
        char* const start = out.Reserve(JsonStringRoom(size));
        out.Advance(PutJsonString(start, text) - start);
        return;
    }
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    out.AppendLiteral("\"");
    qsizetype i = 0;
    while (i < size) {
        const qsizetype sliceEnd = std::min(size, i + kSlice);
        // The added unit stands for the second half that a slice may take along; the next slice
        // then starts after it, since i has already moved past.
        char* const start = out.Reserve((sliceEnd - i + 1) * kMaxBytesPerUnit);
        out.Advance(PutJsonUnits(start, units, i, sliceEnd, size) - start);
    }
    out.AppendLiteral("\"");
}

// Start and Finish write the outer brackets, so they must enclose SendCollection. Nothing is
// flushed here; that is left to whoever owns the buffer.
void AppendCollectionJson(ExportBuffer& out, const RcpBookList& books)
{
    JsonExportSink sink(out);
    sink.Start();
    SendCollection(books, sink);
    sink.Finish();
}

void WriteCollectionJson(QIODevice& file, const RcpBookList& books, const QString& pathName)
{
    ExportBuffer out(file, pathName);
    AppendCollectionJson(out, books);
    // Hands over what the buffer still holds; without it the end of the JSON could be missing from
    // the file.
    out.Flush();
}
