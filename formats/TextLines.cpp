/*
 * Splits a device's bytes into lines and hands each one, decoded, to a hook. Blocks of 1 MiB are
 * searched for LF, and the pieces of a line that crosses blocks gather in one buffer until its
 * break or the end of the input. Decoding waits for the whole line, so a character whose bytes
 * straddle two blocks is not split.
 */
#include "formats/TextLines.h"

#include "formats/CodePage.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kBlock = qsizetype(1) << 20;

} // namespace

bool TextLines::ReadAll(QIODevice& device, const CodePage& page, const LineHook& hook)
{
    QByteArray block(kBlock, Qt::Uninitialized);
    QByteArray line;
    QString text;
    bool cut = false;
    bool first = true;
    const auto flush = [&] {
        qsizetype size = line.size();
        // A cut line stops in the middle of its text, so a '\r' there is not half of a CR LF.
        if (!cut && size > 0 && line[size - 1] == '\r')
            --size;
        const char* data = line.constData();
        // A byte order mark tells the encoding, and is no text.
        if (first && size >= 3 && std::equal(data, data + 3, "\xEF\xBB\xBF")) {
            data += 3;
            size -= 3;
        }
        first = false;
        page.DecodeInto(data, size, text);
        // The hook gets a view of a buffer that the next line overwrites; it must copy what it
        // keeps.
        hook(text);
        line.clear();
        cut = false;
    };
    for (;;) {
        const qint64 read = device.read(block.data(), block.size());
        if (read < 0)
            return false;
        if (read == 0)
            break;
        qsizetype pos = 0;
        while (pos < read) {
            const char* start = block.constData() + pos;
            const char* end = static_cast<const char*>(memchr(start, '\n', size_t(read - pos)));
            const qsizetype length = end ? end - start : read - pos;
            const qsizetype room = kMaxLine - line.size();
            if (length > room)
                cut = true;
            line.append(start, std::min(length, std::max<qsizetype>(room, 0)));
            pos += length;
            if (end) {
                ++pos;
                flush();
            }
        }
    }
    // A last line without a break still counts, while a final LF leaves nothing here and adds no
    // empty line.
    if (!line.isEmpty())
        flush();
    return true;
}
