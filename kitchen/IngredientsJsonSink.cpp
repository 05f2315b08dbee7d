#include "kitchen/IngredientsJsonSink.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonExport.h"
#include "model/Recipe.h"

#include <QBuffer>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A batch closes at this many recipes or bytes of their texts, whichever
// comes first: enough work to make handing it over cheap, little memory.
constexpr size_t kBatchRecipes = 64;
constexpr qint64 kBatchBytes = 32 * 1024;
// A batch's JSON keeps its room up to this for the next batch.
constexpr qsizetype kKeptJsonRoom = qsizetype(4) << 20;
// A recipe whose texts take more is laid out where it is read.
constexpr qint64 kHugeRecipeBytes = qint64(1) << 20;

qint64 TextBytes(const Recipe& recipe)
{
    return qint64(recipe.m_strName.Bytes()) + recipe.m_strIngredients.Bytes() + recipe.m_strMethod.Bytes()
        + recipe.m_strNotes.Bytes();
}

} // namespace

// The worker threads, the writer thread and the batches under way, in the
// order of the read. The adding thread fills and sends the batches, a
// worker lays one out, and the writer writes them in order and hands them
// back to be filled again. The buffer is the writer's while batches are under
// way, and the adding thread's once they are drained.
class IngredientsJsonSink::Workers
{
public:
    Workers(ExportBuffer& out, int count, const ScaleOptions& options, double servings)
        : m_out(out), m_nLimit(size_t(count) + 2)
    {
        m_threads.reserve(size_t(count) + 1);
        try {
            for (int i = 0; i < count; ++i)
                m_threads.emplace_back([this, options, servings] { LayOut(options, servings); });
            m_threads.emplace_back([this] { Write(); });
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~Workers() { Stop(); }

    void Add(const QByteArray& book, const Recipe& recipe, bool first)
    {
        if (!m_pFilling) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Too many under way: the oldest is waited for.
            m_room.wait(lock, [&] { return m_underWay.size() < m_nLimit || m_error; });
            Rethrow();
            if (m_spare.empty()) {
                lock.unlock();
                m_pFilling = std::make_unique<Batch>();
                m_pFilling->items.reserve(kBatchRecipes);
            } else {
                m_pFilling = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        m_pFilling->items.push_back(
            {book, recipe.m_strName, recipe.m_strIngredients, recipe.m_strMethod, recipe.m_strNotes, first});
        m_pFilling->bytes += TextBytes(recipe);
        if (m_pFilling->items.size() >= kBatchRecipes || m_pFilling->bytes >= kBatchBytes)
            Send();
    }

    // Sends the batch being filled and waits until every batch under way is
    // written; throws what laying one out or writing it threw.
    void Drain()
    {
        if (m_pFilling)
            Send();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [&] { return (m_underWay.empty() && !m_bWriting) || m_error; });
        Rethrow();
    }

private:
    struct Item {
        QByteArray book;
        RcpText name;
        RcpText ingredients;
        RcpText method;
        RcpText notes;
        bool first;
    };
    struct Batch {
        std::vector<Item> items;
        qint64 bytes = 0;
        qint64 recipes = 0;
        QByteArray json;
        std::exception_ptr error;
        bool done = false;
    };

    // With the lock held.
    void Rethrow()
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

    void Send()
    {
        Batch* const batch = m_pFilling.get();
        batch->recipes = qint64(batch->items.size());
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_underWay.push_back(std::move(m_pFilling));
            m_queue.push_back(batch);
        }
        m_work.notify_one();
    }

    void Write()
    {
        for (;;) {
            std::unique_ptr<Batch> batch;
            bool failed = false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_done.wait(lock, [&] { return m_bStop || (!m_underWay.empty() && m_underWay.front()->done); });
                if (m_bStop)
                    return;
                batch = std::move(m_underWay.front());
                m_underWay.pop_front();
                m_bWriting = true;
                failed = bool(m_error);
            }
            std::exception_ptr error = batch->error;
            if (!error && !failed) {
                try {
                    m_out.AppendLarge(batch->json.constData(), batch->json.size());
                    for (qint64 i = 0; i < batch->recipes; ++i)
                        m_out.CountRecipe();
                } catch (...) {
                    error = std::current_exception();
                }
            }
            // The batch is filled again, its room kept: fresh memory for
            // every batch costs more than laying it out (its pages are
            // mapped and unmapped for all threads).
            batch->bytes = 0;
            batch->recipes = 0;
            batch->json.resize(0);
            batch->done = false;
            batch->error = nullptr;
            if (batch->json.capacity() > kKeptJsonRoom)
                batch->json = QByteArray();
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_spare.push_back(std::move(batch));
                m_bWriting = false;
                if (error && !m_error)
                    m_error = error;
            }
            m_room.notify_all();
        }
    }

    void LayOut(const ScaleOptions& options, double servings)
    {
        IngredientsJsonLayout layout(options, servings);
        Recipe recipe;
        // One buffer for all the batches of this worker, which keeps its room.
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        ExportBuffer out(device);
        for (;;) {
            Batch* batch = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_work.wait(lock, [&] { return m_bStop || !m_queue.empty(); });
                if (m_bStop)
                    return;
                batch = m_queue.front();
                m_queue.pop_front();
            }
            try {
                device.close();
                device.setBuffer(&batch->json);
                device.open(QIODevice::WriteOnly);
                for (const Item& item : batch->items) {
                    recipe.m_strName = item.name;
                    recipe.m_strIngredients = item.ingredients;
                    recipe.m_strMethod = item.method;
                    recipe.m_strNotes = item.notes;
                    layout.Write(out, item.book, recipe, item.first);
                }
                out.Flush();
            } catch (...) {
                batch->error = std::current_exception();
            }
            // The texts' blocks are let go at once, so the reader can fill
            // them again.
            recipe.m_strName = recipe.m_strIngredients = recipe.m_strMethod = recipe.m_strNotes = RcpText();
            batch->items.clear();
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                batch->done = true;
            }
            m_done.notify_one();
        }
    }

    void Stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_work.notify_all();
        m_done.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    ExportBuffer& m_out;
    const size_t m_nLimit;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work; // a batch was queued, or the threads are to stop
    std::condition_variable m_done; // a batch was laid out, for the writer
    std::condition_variable m_room; // a batch was written, or failed
    std::deque<Batch*> m_queue; // sent and not yet taken by a worker
    std::deque<std::unique_ptr<Batch>> m_underWay; // sent and not yet written
    std::vector<std::unique_ptr<Batch>> m_spare; // written, to be filled again
    bool m_bWriting = false;
    bool m_bStop = false;
    std::exception_ptr m_error; // the first failure: nothing is written after it
    // Only the adding thread's.
    std::unique_ptr<Batch> m_pFilling;
};

IngredientsJsonSink::IngredientsJsonSink(ExportBuffer& out, const ScaleOptions& options, double servings, int workers)
    : m_out(out), m_layout(options, servings)
{
    if (workers > 0)
        m_pWorkers = std::make_unique<Workers>(out, workers, options, servings);
    BookChanged();
}

IngredientsJsonSink::~IngredientsJsonSink() = default;

int IngredientsJsonSink::WorkersForMachine()
{
    const int cores = QThread::idealThreadCount();
    return cores < 2 ? 0 : std::min(cores, 8);
}

void IngredientsJsonSink::Start()
{
    m_out.AppendLiteral("{\"recipes\":[");
    m_bFirst = true;
}

void IngredientsJsonSink::BeginBook(const RcpBook& book, int)
{
    m_path.append(book.m_strName.ToString());
    BookChanged();
}

void IngredientsJsonSink::EndBook()
{
    if (!m_path.isEmpty())
        m_path.removeLast();
    BookChanged();
}

void IngredientsJsonSink::BookChanged()
{
    qsizetype room = 2;
    for (const QString& name : m_path)
        room += JsonStringRoom(name.size()) + 1;
    QByteArray json(room, Qt::Uninitialized);
    char* p = json.data();
    *p++ = '[';
    for (qsizetype i = 0; i < m_path.size(); ++i) {
        if (i)
            *p++ = ',';
        p = PutJsonString(p, m_path[i]);
    }
    *p++ = ']';
    json.truncate(p - json.constData());
    m_bookJson = json;
}

void IngredientsJsonSink::AddRecipe(const Recipe& recipe)
{
    const bool first = m_bFirst;
    m_bFirst = false;
    if (m_pWorkers && TextBytes(recipe) <= kHugeRecipeBytes) {
        m_pWorkers->Add(m_bookJson, recipe, first);
        return;
    }
    // Everything before it goes out first.
    if (m_pWorkers)
        m_pWorkers->Drain();
    m_layout.Write(m_out, m_bookJson, recipe, first);
    m_out.CountRecipe();
}

void IngredientsJsonSink::Finish()
{
    if (m_pWorkers)
        m_pWorkers->Drain();
    m_out.AppendLiteral("\n]}\n");
}
