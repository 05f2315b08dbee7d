// Any bytes read as a server's answer: the outcome is the same whether they
// come at once or in reads of the sizes the first byte picks, the page kept
// never grows past its limit, and a page that ends is only a successful
// answer's.

#include "net/HttpResponseReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 kLimit = 4096;

struct Outcome
{
    bool done;
    QString error;
    QByteArray body;
};

Outcome Read(const char* data, qint64 size, qint64 piece, bool close)
{
    HttpResponseReader reader(kLimit);
    for (qint64 at = 0; at < size; at += piece) {
        if (!reader.Feed(data + at, std::min(piece, size - at)))
            break;
        if (reader.Body().size() > kLimit)
            std::abort();
    }
    if (close && reader.Error().isEmpty())
        reader.Close();
    if (reader.Done() != reader.Error().isEmpty() && (close || !reader.Error().isEmpty()))
        std::abort();
    if (reader.Done() && !reader.Body().isEmpty() && (reader.Status() < 200 || reader.Status() >= 300))
        std::abort();
    return {reader.Done(), reader.Error(), reader.Body()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 piece = bytes[0] % 17 + 1;
    const char* data = reinterpret_cast<const char*>(bytes + 1);
    const qint64 length = qint64(size) - 1;
    for (const bool close : {false, true}) {
        const Outcome whole = Read(data, length, std::max<qint64>(length, 1), close);
        const Outcome split = Read(data, length, piece, close);
        if (whole.done != split.done || whole.error != split.error || whole.body != split.body)
            std::abort();
    }
    return 0;
}
