// Any bytes given to the reader end in a loaded collection or in one of the
// two messages a failed open shows (the reader may take 256 KiB of memory,
// so that bound is tried too). A loaded collection also writes, reads
// back and writes again to the same bytes, and exports as text.

#include "model/Archive.h"
#include "model/CollectionFile.h"
#include "model/DocumentErrors.h"
#include "model/RcpBook.h"
#include "formats/TextExport.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray Save(const RcpBookList& books)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Archive ar(buffer, Archive::store);
    StoreCollection(ar, books);
    return buffer.data();
}

void Load(const QByteArray& bytes, RcpBookList& books)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(buffer, Archive::load);
    ar.SetMemoryLimit(256 * 1024);
    SerializeCollection(ar, books);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    RcpBookList books;
    try {
        Load(input, books);
    } catch (...) {
        const QString message = DescribeOpenFailure(std::current_exception());
        if (message != QLatin1String("Unexpected file format.") && message != QLatin1String("Failed to open document."))
            std::abort();
        return 0;
    }

    const QByteArray saved = Save(books);
    RcpBookList again;
    Load(saved, again);
    if (Save(again) != saved)
        std::abort();

    QBuffer text;
    text.open(QIODevice::WriteOnly);
    WriteCollectionText(text, books);
    return 0;
}
