#include "net/GzipDecoder.h"

#include <zlib.h>

#include <algorithm>

struct GzipDecoder::Stream
{
    z_stream z{};
};

namespace {

// 15 window bits, +16: only the gzip wrapper is taken.
constexpr int kGzipWindow = 15 + 16;
constexpr qint64 kStep = 64 << 10;

} // namespace

GzipDecoder::GzipDecoder(qint64 maxBytes) : m_pStream(std::make_unique<Stream>()), m_nMaxBytes(maxBytes)
{
    if (inflateInit2(&m_pStream->z, kGzipWindow) != Z_OK)
        throw std::bad_alloc();
}

GzipDecoder::~GzipDecoder()
{
    inflateEnd(&m_pStream->z);
}

GzipDecoder::Outcome GzipDecoder::Write(const char* data, qint64 size, QByteArray& out)
{
    if (m_bBroken)
        return Outcome::Damaged;
    z_stream& z = m_pStream->z;
    while (size > 0 && !m_bTrailing) {
        if (m_bEnded) {
            // Members may follow one another; anything else after the
            // last one is ignored, as browsers do.
            if (static_cast<unsigned char>(data[0]) != 0x1f) {
                m_bTrailing = true;
                break;
            }
            inflateReset(&z);
            m_bEnded = false;
        }
        const uInt in = uInt(std::min<qint64>(size, kStep));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = in;
        do {
            const qint64 room = m_nMaxBytes - out.size();
            if (room <= 0) {
                // One byte more than the limit tells a page that would be
                // larger from one that is exactly as large.
                unsigned char probe;
                z.next_out = &probe;
                z.avail_out = 1;
                const int result = inflate(&z, Z_NO_FLUSH);
                if (z.avail_out == 0)
                    return Outcome::TooLarge;
                if (result == Z_STREAM_END) {
                    m_bEnded = true;
                    break;
                }
                if (result == Z_BUF_ERROR)
                    break;
                if (result != Z_OK) {
                    m_bBroken = true;
                    return Outcome::Damaged;
                }
                continue;
            }
            const qint64 step = std::min(room, kStep);
            const qint64 before = out.size();
            out.resize(before + step);
            z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
            z.avail_out = uInt(step);
            const int result = inflate(&z, Z_NO_FLUSH);
            out.resize(before + step - z.avail_out);
            if (result == Z_STREAM_END) {
                m_bEnded = true;
                break;
            }
            if (result == Z_BUF_ERROR && z.avail_out > 0)
                break;  // all input taken, nothing more to give yet
            if (result != Z_OK && result != Z_BUF_ERROR) {
                m_bBroken = true;
                return Outcome::Damaged;
            }
        } while (z.avail_in > 0 || z.avail_out == 0);
        const qint64 used = in - z.avail_in;
        data += used;
        size -= used;
    }
    return Outcome::Ok;
}

GzipDecoder::Outcome GzipDecoder::Finish() const
{
    if (m_bBroken)
        return Outcome::Damaged;
    // No bytes at all is an empty page; a member cut short is damaged.
    const bool started = m_pStream->z.total_in > 0 || m_bEnded;
    return !started || m_bEnded || m_bTrailing ? Outcome::Ok : Outcome::Damaged;
}
