#pragma once

#include <QByteArray>

#include <memory>

// Unpacks a page sent with Content-Encoding: gzip as its bytes arrive,
// never to more than a limit: a few compressed bytes that would unpack to
// far more than a page stop at the limit, not in memory.
class GzipDecoder
{
public:
    enum class Outcome { Ok, Damaged, TooLarge };

    explicit GzipDecoder(qint64 maxBytes);
    ~GzipDecoder();
    GzipDecoder(const GzipDecoder&) = delete;
    GzipDecoder& operator=(const GzipDecoder&) = delete;

    // Unpacks size more bytes onto out, which is never let grow past the
    // limit.
    Outcome Write(const char* data, qint64 size, QByteArray& out);
    // The compressed bytes have all come: Damaged when they stopped short.
    Outcome Finish() const;

private:
    struct Stream;
    std::unique_ptr<Stream> m_pStream;
    qint64 m_nMaxBytes;
    bool m_bEnded = false;     // a member ended and no other followed yet
    bool m_bTrailing = false;  // what follows the last member is not compressed
    bool m_bBroken = false;
};
