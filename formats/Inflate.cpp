/*
 * Unpacks gzip data in memory with zlib, into a buffer that grows as output arrives and never
 * passes the limit by more than one byte. The loop feeds input and makes room for output until the
 * stream ends, fails or proves too long. The caller's array is cleared at the start and filled
 * only on success, while the reason for a failure goes to why.
 */
#include "formats/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

constexpr qsizetype kFirstSize = qsizetype(64) << 10;

} // namespace

bool Inflate::Gunzip(const QByteArray& data, qint64 limit, QByteArray* out, QString* why, qint64* inflated)
{
    out->clear();
    z_stream stream{};
    // 16: gzip only, not zlib or raw deflate data.
    if (inflateInit2(&stream, MAX_WBITS + 16) != Z_OK) {
        *why = QStringLiteral("cannot start inflating");
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    qint64 inputLeft = data.size();
    QByteArray buffer;
    qint64 done = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // With a limit of 100 the buffer stops at 101 bytes; once that last byte is filled, the
        // data is known to be too long.
        if (done == buffer.size()) {
            if (done > limit)
                break;
            // Doubled each time, up to one byte past the limit: that byte
            // tells that the data goes on beyond it.
            const qint64 grown = std::min<qint64>(std::max<qint64>(kFirstSize, done * 2), limit + 1);
            buffer.resize(qsizetype(grown));
        }
        // zlib counts input in a uInt, so larger data is handed over in pieces. next_in needs no
        // reset, because inflate advances it and the pieces are contiguous.
        if (stream.avail_in == 0) {
            stream.avail_in = uInt(std::min<qint64>(inputLeft, UINT_MAX));
            inputLeft -= stream.avail_in;
        }
        // Set anew each round, since resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data() + done);
        stream.avail_out = uInt(std::min<qint64>(buffer.size() - done, UINT_MAX));
        const uInt before = stream.avail_out;
        status = inflate(&stream, Z_NO_FLUSH);
        done += before - stream.avail_out;
        // No progress with all input used up means the end of the stream is missing. Empty data
        // ends here too.
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0) {
            status = Z_DATA_ERROR;
            *why = QStringLiteral("gzip data cut short");
            break;
        }
        // Z_BUF_ERROR is not fatal here: the next round supplies more input or room.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            *why = status == Z_MEM_ERROR ? QStringLiteral("not enough memory to inflate")
                                         : QStringLiteral("damaged gzip data (%1)")
                                               .arg(QString::fromLatin1(stream.msg ? stream.msg : "bad data"));
            break;
        }
    }
    inflateEnd(&stream);
    // Reported on failure as well, except when zlib could not start.
    if (inflated)
        *inflated = done;
    if (status != Z_STREAM_END || done > limit) {
        if (done > limit)
            *why = QStringLiteral("expands to more than %1 MB").arg(limit >> 20);
        return false;
    }
    buffer.resize(qsizetype(done));
    *out = std::move(buffer);
    return true;
}
