// Any bytes given to the reader end in a loaded collection or in one of the
// two messages a failed open shows (the reader may take 256 KiB of memory,
// so that bound is tried too). A loaded collection also writes, reads
// back without loss of its extras and writes again to the same bytes, gives
// every picture's bytes or none, and exports as text. The same
// bytes read through a sink straight into the text, JSON, Meal-Master and
// schema.org layouts fail with the same messages, and where the collection
// loaded they give the layouts of the loaded records byte for byte.

#include "storage/Archive.h"
#include "storage/CollectionFile.h"
#include "storage/DocumentErrors.h"
#include "model/RcpBook.h"
#include "formats/CodePage.h"
#include "formats/ExportBuffer.h"
#include "formats/JsonExport.h"
#include "formats/JsonExportSink.h"
#include "formats/JsonLdExport.h"
#include "formats/JsonLdExportSink.h"
#include "formats/MealMasterExport.h"
#include "formats/MealMasterExportSink.h"
#include "formats/TextExport.h"
#include "formats/TextExportSink.h"
#include "storage/CollectionReader.h"
#include "storage/CollectionSink.h"
#include "storage/FileOrder.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QByteArray Save(const RcpBookList& books)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Archive ar(buffer, Archive::store);
    StoreCollection(ar, books);
    return buffer.data();
}

CollectionExtension::Losses Load(const QByteArray& bytes, RcpBookList& books)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(buffer, Archive::load);
    ar.SetMemoryLimit(256 * 1024);
    return LoadCollection(ar, books);
}

// Reads every picture of every record; a picture gives its bytes or none.
void ReadPictures(const RcpBookList& books)
{
    const auto check = [](const std::vector<RcpPicture>& pictures) {
        for (const RcpPicture& picture : pictures) {
            const QByteArray bytes = picture.Bytes();
            if (!bytes.isEmpty() && bytes.size() != picture.Size())
                std::abort();
        }
    };
    qint64 b = 0;
    qint64 r = 0;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        WalkInFileOrder(
            *book, b, r,
            [&](qint64, const RcpBook& x) {
                if (x.GetExtras())
                    check(x.GetExtras()->m_pictures);
            },
            [&](qint64, const Recipe& x) {
                if (x.GetExtras())
                    check(x.GetExtras()->m_pictures);
            });
}

bool IsOpenMessage(const QString& message)
{
    return message == QLatin1String("Unexpected file format.") || message == QLatin1String("Failed to open document.");
}

// Hands every record to each of the layouts' sinks.
class Layouts : public CollectionSink
{
public:
    Layouts() : m_text(m_textOut), m_json(m_jsonOut), m_jsonLd(m_jsonLdOut), m_mealMaster(m_mealMasterOut, *m_page)
    {
        m_json.Start();
        m_jsonLd.Start();
    }

    void BeginBook(const RcpBook& book, int depth) override
    {
        for (CollectionSink* sink : Sinks())
            sink->BeginBook(book, depth);
    }
    void AddRecipe(const Recipe& recipe) override
    {
        for (CollectionSink* sink : Sinks())
            sink->AddRecipe(recipe);
    }
    void EndBook() override
    {
        for (CollectionSink* sink : Sinks())
            sink->EndBook();
    }

    // The four layouts, finished.
    QByteArray Finish()
    {
        m_json.Finish();
        m_jsonLd.Finish();
        for (ExportBuffer* out : {&m_textOut, &m_jsonOut, &m_jsonLdOut, &m_mealMasterOut})
            out->Flush();
        return m_devices[0].data() + '|' + m_devices[1].data() + '|' + m_devices[2].data() + '|' + m_devices[3].data();
    }

private:
    std::vector<CollectionSink*> Sinks() { return {&m_text, &m_json, &m_jsonLd, &m_mealMaster}; }

    struct Devices {
        Devices()
        {
            for (QBuffer& device : buffers)
                device.open(QIODevice::WriteOnly);
        }
        QBuffer buffers[4];
        QBuffer& operator[](int i) { return buffers[i]; }
    } m_devices;
    std::shared_ptr<const CodePage> m_page = CodePage::Named(QStringLiteral("utf-8"));
    ExportBuffer m_textOut{m_devices[0]};
    ExportBuffer m_jsonOut{m_devices[1]};
    ExportBuffer m_jsonLdOut{m_devices[2]};
    ExportBuffer m_mealMasterOut{m_devices[3]};
    TextExportSink m_text;
    JsonExportSink m_json;
    JsonLdExportSink m_jsonLd;
    MealMasterExportSink m_mealMaster;
};

QByteArray LayoutsOf(const RcpBookList& books)
{
    QBuffer devices[4];
    for (QBuffer& device : devices)
        device.open(QIODevice::WriteOnly);
    WriteCollectionText(devices[0], books);
    WriteCollectionJson(devices[1], books);
    WriteCollectionJsonLd(devices[2], books);
    WriteCollectionMealMaster(devices[3], books, *CodePage::Named(QStringLiteral("utf-8")));
    return devices[0].data() + '|' + devices[1].data() + '|' + devices[2].data() + '|' + devices[3].data();
}

// The layouts streamed from the bytes; empty with *failed set when the read
// fails. *late: the extension was found only after the books (its end is
// damaged), so the records streamed went on without its extras.
QByteArray Stream(const QByteArray& bytes, bool* failed, bool* late)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(buffer, Archive::load);
    Layouts layouts;
    CollectionReader reader(ar, layouts);
    reader.LimitEachRecord(256 * 1024);
    *failed = false;
    try {
        reader.ReadCollection();
    } catch (...) {
        if (!IsOpenMessage(DescribeOpenFailure(std::current_exception())))
            std::abort();
        *failed = true;
        return QByteArray();
    }
    *late = reader.Losses().end || reader.Losses().misplaced;
    return layouts.Finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    bool streamFailed = false;
    bool late = false;
    const QByteArray streamed = Stream(input, &streamFailed, &late);
    RcpBookList books;
    try {
        Load(input, books);
    } catch (...) {
        // Streaming keeps nothing, so it may get further than the load.
        if (!IsOpenMessage(DescribeOpenFailure(std::current_exception())))
            std::abort();
        return 0;
    }
    if (streamFailed || (!late && streamed != LayoutsOf(books)))
        std::abort();
    ReadPictures(books);

    const QByteArray saved = Save(books);
    RcpBookList again;
    if (Load(saved, again).Any() || Save(again) != saved)
        std::abort();

    QBuffer text;
    text.open(QIODevice::WriteOnly);
    WriteCollectionText(text, books);
    return 0;
}
