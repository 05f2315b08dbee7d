#include "formats/JsonExport.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonExportSink.h"

#include <algorithm>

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
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = kHex[(u >> shift) & 0xF];
    return out;
}

} // namespace

void AppendRecipeJson(ExportBuffer& out, const Recipe& recipe)
{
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
    out.AppendLiteral("}");
}

void AppendJsonString(ExportBuffer& out, const QString& text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    out.AppendLiteral("\"");
    qsizetype i = 0;
    while (i < size) {
        const qsizetype sliceEnd = std::min(size, i + kSlice);
        char* const start = out.Reserve((sliceEnd - i + 1) * kMaxBytesPerUnit);
        char* p = start;
        while (i < sliceEnd) {
            const char16_t u = units[i++];
            if (u < 0x80) {
                if (u >= 0x20 && u != '"' && u != '\\') {
                    *p++ = char(u);
                    continue;
                }
                *p++ = '\\';
                switch (u) {
                case '"': *p++ = '"'; break;
                case '\\': *p++ = '\\'; break;
                case '\b': *p++ = 'b'; break;
                case '\f': *p++ = 'f'; break;
                case '\n': *p++ = 'n'; break;
                case '\r': *p++ = 'r'; break;
                case '\t': *p++ = 't'; break;
                default: p = PutUnicodeEscape(p - 1, u); break;
                }
            } else if (u < 0x800) {
                *p++ = char(0xC0 | (u >> 6));
                *p++ = char(0x80 | (u & 0x3F));
            } else if (QChar::isHighSurrogate(u) && i < size && QChar::isLowSurrogate(units[i])) {
                const char32_t c = QChar::surrogateToUcs4(u, units[i++]);
                *p++ = char(0xF0 | (c >> 18));
                *p++ = char(0x80 | ((c >> 12) & 0x3F));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
                *p++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isSurrogate(u)) {
                // A lone half has no UTF-8 form; its escape keeps it.
                p = PutUnicodeEscape(p, u);
            } else {
                *p++ = char(0xE0 | (u >> 12));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            }
        }
        out.Advance(p - start);
    }
    out.AppendLiteral("\"");
}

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
    out.Flush();
}
