#include "find/RecipeDuplicates.h"

#include "find/RecipeFinder.h"
#include "find/TextFolding.h"
#include "find/WordStemmer.h"
#include "kitchen/IngredientReader.h"
#include "model/CodePage1251.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <new>
#include <string>

namespace {

constexpr qsizetype kBatch = 4096;
constexpr int kHashes = 32;
constexpr int kBands = kHashes / 2;
// A bucket up to this size is compared pair by pair; in a larger one each
// recipe meets the next kWindow in the order of the following band.
constexpr int kSmallBucket = 8;
constexpr int kWindow = 4;
// Below this share of equal signature values a pair is not checked: it is
// about three standard errors under the least a real near-duplicate shows.
constexpr double kLeastEstimate = 0.3;
// Words kept of a name and of all the items: a damaged text holds no more
// work than this.
constexpr int kMaxNameWords = 32;
constexpr int kMaxItemWords = 160;
// Stems from this length on may be a letter off (the find's words of five
// letters or more), up to the longest: a longer run of letters (pasted
// without spaces, or a damaged text) is matched only whole, so that such
// words cost no more than their size to compare.
constexpr qsizetype kTypoStem = 4;
constexpr qsizetype kLongestTypo = 64;
constexpr double kItemsWeight = 0.75;
// How often the long passes look for a cancel: every so many recipes, lines
// or pairs, each a fraction of a microsecond to a few microseconds of work.
constexpr int kCheckEvery = 1024;
constexpr int kLineCheckEvery = 64;
// Between two looks at the progress while the workers read or compare.
constexpr int kPollMs = 10;
// The positions of a band's order that one task compares.
constexpr qsizetype kPairTask = 16384;
// A band's order is sorted in runs by the top bits of its values.
constexpr int kRunShift = 56;
constexpr size_t kRuns = size_t(1) << (64 - kRunShift);

quint64 Mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A word as its stem (what is compared) and as written, folded (what a
// typo is looked for in: a typo may change what the stemmer cuts off).
struct WordRef {
    quint32 hash; // of the stem
    quint32 at;   // in the batch's characters: the stem, then the word
    quint16 stem;
    quint16 size;
};

// A word while its recipe is read: the stem (unless the word is its own)
// and where the folded word stands in the reader's characters.
struct Word {
    QString stem;
    bool ownStem;
    quint32 at;
    quint16 size;
};

// What a worker reuses from one recipe to the next, so that reading a
// recipe takes no memory of its own: the decoded text, the ingredient line,
// the word being folded, the words found and their characters.
struct ReadRoom {
    QString text;
    IngredientLine line;
    QString word;
    std::u16string folded;
    std::vector<Word> name;
    std::vector<Word> items;
};

// A text of the record as characters, decoded into room when it is in the
// code page.
QStringView TextOf(const RcpText& text, QString& room)
{
    if (text.IsWide())
        return QStringView(text.Wide(), text.size());
    room.resize(text.size());
    CodePage1251::DecodeInto(text.Data(), text.Bytes(), reinterpret_cast<char16_t*>(room.data()));
    return room;
}

// The folded words of a text as TextFolding::ForEachWord finds them, in one
// buffer kept from call to call; add answers whether to go on.
template <class Add>
void ForEachWord(QStringView text, QString& word, const Add& add)
{
    word.resize(0);
    for (const QChar ch : text) {
        const char16_t folded = TextFolding::Fold(ch.unicode());
        if (!folded)
            continue; // a mark belongs to the letter before it
        if (QChar::isLetterOrNumber(char32_t(folded))) {
            word.append(QChar(folded));
        } else if (!word.isEmpty()) {
            if (!add(word))
                return;
            word.resize(0);
        }
    }
    if (!word.isEmpty())
        add(word);
}

// The words of a text, at most max.
void AddWords(QStringView text, WordStemmer& stemmer, ReadRoom& room, std::vector<Word>& words, int max)
{
    ForEachWord(text, room.word, [&](const QString& word) {
        if (int(words.size()) >= max)
            return false;
        if (word.size() > 1 && word.size() < 0x8000) {
            QString stem = stemmer.Stem(word);
            // A word that is its own stem shares the buffer, which the next
            // word would have to copy: let it go.
            const bool own = stem.constData() == word.constData();
            if (own)
                stem = QString();
            words.push_back({std::move(stem), own, quint32(room.folded.size()), quint16(word.size())});
            room.folded.append(reinterpret_cast<const char16_t*>(word.utf16()), size_t(word.size()));
        }
        return true;
    });
}

} // namespace

struct RecipeDuplicates::Words {
    const WordRef* name = nullptr;
    int nameCount = 0;
    const WordRef* items = nullptr;
    int itemCount = 0;
    const char16_t* chars = nullptr;
};

struct RecipeDuplicates::Pair {
    quint32 a;
    quint32 b;
    float similarity;
};

struct RecipeDuplicates::Batch {
    // What is read, until it is.
    std::vector<RcpText> names;
    std::vector<RcpText> ingredients;
    // Per recipe: where its words begin (one more entry at the end), how
    // many of them are the name's (the items' follow), its signature.
    std::vector<quint32> first;
    std::vector<quint32> nameCount;
    std::vector<WordRef> words;
    std::u16string chars;
    std::vector<quint32> signature;
    bool submitted = false; // of the adding thread

    bool TakesPart(qsizetype i) const { return first[size_t(i + 1)] > first[size_t(i)] + nameCount[size_t(i)]; }
    const quint32* Signature(qsizetype i) const { return signature.data() + i * kHashes; }
    Words WordsOf(qsizetype i) const
    {
        Words w;
        const quint32 begin = first[size_t(i)];
        w.name = words.data() + begin;
        w.nameCount = int(nameCount[size_t(i)]);
        w.items = w.name + w.nameCount;
        w.itemCount = int(first[size_t(i + 1)] - begin) - w.nameCount;
        w.chars = chars.data();
        return w;
    }

    // Reads the words of the batch's recipes; stops, keeping none, once
    // cancel is set (when given).
    void Read(const std::atomic<bool>* cancel)
    {
        thread_local WordStemmer stemmer;
        thread_local ReadRoom room;
        const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
        const size_t n = names.size();
        try {
            first.reserve(n + 1);
            nameCount.reserve(n);
            signature.assign(n * kHashes, 0xFFFFFFFFu);
            for (size_t r = 0; r < n; ++r) {
                if (cancelled())
                    break;
                first.push_back(quint32(words.size()));
                room.name.clear();
                room.items.clear();
                room.folded.clear();
                AddWords(TextOf(names[r], room.text), stemmer, room, room.name, kMaxNameWords);
                const QStringView text = TextOf(ingredients[r], room.text);
                qsizetype lines = 0;
                for (qsizetype at = 0; at <= text.size() && int(room.items.size()) < kMaxItemWords;) {
                    // A huge text of lines that hold no item is still let go at a cancel.
                    if (++lines % kLineCheckEvery == 0 && cancelled())
                        break;
                    qsizetype end = text.indexOf(u'\n', at);
                    if (end < 0)
                        end = text.size();
                    IngredientReader::Read(text.mid(at, end - at).trimmed(), room.line);
                    if (room.line.kind == IngredientLine::Ingredient)
                        AddWords(room.line.item, stemmer, room, room.items, kMaxItemWords);
                    at = end + 1;
                }
                if (room.items.empty())
                    room.name.clear(); // takes no part
                nameCount.push_back(quint32(Append(room.name, room.folded)));
                Append(room.items, room.folded);
                quint32* sig = signature.data() + r * kHashes;
                for (size_t w = first.back(); w < words.size(); ++w) {
                    for (int k = 0; k < kHashes; ++k)
                        sig[k] = std::min(sig[k], quint32(Mix(words[w].hash ^ (quint64(k + 1) << 40)) >> 32));
                }
            }
            first.push_back(quint32(words.size()));
        } catch (const std::bad_alloc&) {
            // None of the batch takes part.
            first.assign(n + 1, 0);
            nameCount.assign(n, 0);
            words.clear();
        }
        if (cancelled())
            LetGo();
        room.name.clear();
        room.items.clear();
        names = {};
        ingredients = {};
    }
    void LetGo()
    {
        names = {};
        ingredients = {};
        first = {};
        nameCount = {};
        words = {};
        chars = {};
        signature = {};
    }

    // Appends a part's words, each once, ordered by hash; returns how many.
    size_t Append(const std::vector<Word>& part, const std::u16string& folded)
    {
        const size_t begin = words.size();
        for (const Word& word : part) {
            const QStringView written(folded.data() + word.at, qsizetype(word.size));
            const QStringView stem = word.ownStem ? written : QStringView(word.stem);
            const quint32 hash = quint32(Mix(qHash(stem)) >> 32);
            bool seen = false;
            for (size_t w = begin; w < words.size() && !seen; ++w)
                seen = words[w].hash == hash && Text(words[w]) == stem;
            if (seen)
                continue;
            words.push_back({hash, quint32(chars.size()), quint16(stem.size()), word.size});
            chars.append(stem.utf16(), size_t(stem.size()));
            chars.append(written.utf16(), size_t(written.size()));
        }
        std::sort(words.begin() + qsizetype(begin), words.end(),
                  [](const WordRef& a, const WordRef& b) { return a.hash < b.hash; });
        return words.size() - begin;
    }
    QStringView Text(const WordRef& ref) const { return QStringView(chars.data() + ref.at, qsizetype(ref.stem)); }
};

namespace {

// Whether size characters at a and b are the same; a loop of its own, as
// the words are short and a call to compare them would cost more.
bool SameChars(const char16_t* a, const char16_t* b, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

bool SameStem(const WordRef& a, const char16_t* ca, const WordRef& b, const char16_t* cb)
{
    return a.stem == b.stem && SameChars(ca + a.at, cb + b.at, a.stem);
}

bool TypoSize(qsizetype size)
{
    return size >= kTypoStem && size <= kLongestTypo;
}

// Whether a word may be a letter off another at all.
bool MayBeTypo(const WordRef& a)
{
    return TypoSize(a.stem) || TypoSize(a.size);
}


// Whether two words that are not the same are one letter apart: their
// stems, or the words themselves, of a size a typo is looked for in.
bool OneTypoApart(const WordRef& a, const char16_t* ca, const WordRef& b, const char16_t* cb)
{
    if (TypoSize(a.stem) && TypoSize(b.stem) && RecipeFinder::AtMostOneEdit(ca + a.at, a.stem, cb + b.at, b.stem))
        return true;
    return TypoSize(a.size) && TypoSize(b.size) && RecipeFinder::AtMostOneEdit(ca + a.at + a.stem, a.size, cb + b.at + b.stem, b.size);
}

// The Jaccard index of two word sets, a word matching its equal or, when
// long enough, a word a letter off: first the equal words, then (Typos)
// those a letter off among the rest.
class WordMatch
{
public:
    WordMatch(const WordRef* a, int na, const char16_t* ca, const WordRef* b, int nb, const char16_t* cb)
        : m_a(a), m_b(b), m_ca(ca), m_cb(cb), m_na(std::min(na, kMaxItemWords)), m_nb(std::min(nb, kMaxItemWords))
    {
        std::fill_n(m_usedA.begin(), m_na, false);
        std::fill_n(m_usedB.begin(), m_nb, false);
        for (int i = 0, j = 0; i < m_na && j < m_nb;) {
            if (a[i].hash < b[j].hash) {
                ++i;
            } else if (b[j].hash < a[i].hash) {
                ++j;
            } else {
                if (SameStem(a[i], ca, b[j], cb)) {
                    m_usedA[size_t(i)] = m_usedB[size_t(j)] = true;
                    ++m_matched;
                }
                ++i;
                ++j;
            }
        }
    }

    // The index as it stands.
    double Jaccard() const { return Index(m_matched); }
    // The most it can become with the typos.
    double MostWithTypos() const
    {
        int typosA = 0;
        for (int i = 0; i < m_na; ++i)
            typosA += !m_usedA[size_t(i)] && MayBeTypo(m_a[i]);
        int typosB = 0;
        for (int j = 0; j < m_nb; ++j)
            typosB += !m_usedB[size_t(j)] && MayBeTypo(m_b[j]);
        return Index(m_matched + std::min(typosA, typosB));
    }
    void Typos()
    {
        for (int i = 0; i < m_na && m_matched < m_nb; ++i) {
            if (m_usedA[size_t(i)])
                continue;
            for (int j = 0; j < m_nb; ++j) {
                if (!m_usedB[size_t(j)] && OneTypoApart(m_a[i], m_ca, m_b[j], m_cb)) {
                    m_usedB[size_t(j)] = true;
                    ++m_matched;
                    break;
                }
            }
        }
    }

private:
    double Index(int matched) const
    {
        if (m_na == 0 && m_nb == 0)
            return 1;
        if (m_na == 0 || m_nb == 0)
            return 0;
        return double(matched) / double(m_na + m_nb - matched);
    }

    const WordRef* m_a;
    const WordRef* m_b;
    const char16_t* m_ca;
    const char16_t* m_cb;
    int m_na;
    int m_nb;
    int m_matched = 0;
    std::array<bool, kMaxItemWords> m_usedA;
    std::array<bool, kMaxItemWords> m_usedB;
};

static_assert(kMaxNameWords <= kMaxItemWords, "a name's words fit the room of the items'");

class UnionFind
{
public:
    explicit UnionFind(qsizetype n) : m_parent(size_t(n)), m_least(size_t(n), 1.0f)
    {
        for (qsizetype i = 0; i < n; ++i)
            m_parent[size_t(i)] = quint32(i);
    }
    quint32 Find(quint32 x)
    {
        while (m_parent[x] != x) {
            m_parent[x] = m_parent[m_parent[x]];
            x = m_parent[x];
        }
        return x;
    }
    // The same without shortening any path, for the workers to read while
    // nothing joins.
    quint32 Root(quint32 x) const
    {
        while (m_parent[x] != x)
            x = m_parent[x];
        return x;
    }
    // Every record straight under its root, so that Root is one step. A
    // record's parent is never after it (a root is its group's first), so
    // one step each, in order, is enough.
    void Flatten()
    {
        for (size_t x = 0; x < m_parent.size(); ++x)
            m_parent[x] = m_parent[m_parent[x]];
    }
    void Join(quint32 a, quint32 b, float similarity)
    {
        a = Find(a);
        b = Find(b);
        if (a == b)
            return;
        if (b < a)
            std::swap(a, b);
        m_parent[b] = a;
        m_least[a] = std::min({m_least[a], m_least[b], similarity});
    }
    float Least(quint32 root) const { return m_least[root]; }

private:
    std::vector<quint32> m_parent;
    std::vector<float> m_least;
};

} // namespace

RecipeDuplicates::RecipeDuplicates(double threshold)
    : m_threshold(threshold), m_pPool(std::make_unique<QThreadPool>()),
      m_pInFlight(std::make_unique<QSemaphore>(2 * std::max(1, m_pPool->maxThreadCount())))
{
}

RecipeDuplicates::~RecipeDuplicates()
{
    // The workers' tasks may stop at once: what they read goes.
    Cancel();
    m_pPool->waitForDone();
}

void RecipeDuplicates::Cancel()
{
    m_bCancel.store(true);
}

bool RecipeDuplicates::GoOn(qint64 done, qint64 total)
{
    if (IsCancelled())
        return false;
    if (m_progress && !m_progress(done, total)) {
        Cancel();
        return false;
    }
    return true;
}

bool RecipeDuplicates::WaitForWorkers(const std::function<qint64()>& done, qint64 total)
{
    while (!m_pPool->waitForDone(kPollMs))
        GoOn(done(), total);
    return GoOn(done(), total);
}

std::optional<std::vector<RecipeDuplicates::Group>> RecipeDuplicates::Stopped()
{
    m_pPool->waitForDone();
    m_batches.clear();
    return std::nullopt;
}

void RecipeDuplicates::Add(const Recipe& recipe)
{
    if (m_bFinished || IsCancelled())
        return;
    if (m_batches.empty() || m_batches.back()->names.size() == size_t(kBatch)) {
        Submit();
        if (IsCancelled())
            return;
        m_batches.push_back(std::make_unique<Batch>());
        m_batches.back()->names.reserve(size_t(kBatch));
        m_batches.back()->ingredients.reserve(size_t(kBatch));
    }
    m_batches.back()->names.push_back(recipe.m_strName);
    m_batches.back()->ingredients.push_back(recipe.m_strIngredients);
    ++m_nAdded;
}

void RecipeDuplicates::Submit()
{
    if (m_batches.empty() || m_batches.back()->submitted || !GoOn(m_nRead.load(), -1))
        return;
    Batch* batch = m_batches.back().get();
    QSemaphore* inFlight = m_pInFlight.get();
    // Batches waiting to be read hold texts; only so many at a time.
    while (!inFlight->tryAcquire(1, kPollMs)) {
        if (!GoOn(m_nRead.load(), -1))
            return;
    }
    batch->submitted = true;
    std::atomic<bool>* cancel = &m_bCancel;
    std::atomic<qint64>* read = &m_nRead;
    m_pPool->start([batch, inFlight, cancel, read] {
        batch->Read(cancel);
        read->fetch_add(qint64(batch->first.empty() ? 0 : batch->first.size() - 1));
        inFlight->release();
    });
}

const RecipeDuplicates::Batch& RecipeDuplicates::BatchOf(qsizetype recipe) const
{
    return *m_batches[size_t(recipe / kBatch)];
}

double RecipeDuplicates::Similarity(const Words& a, const Words& b, double least)
{
    if (a.itemCount == 0 || b.itemCount == 0)
        return 0;
    WordMatch items(a.items, a.itemCount, a.chars, b.items, b.itemCount, b.chars);
    WordMatch name(a.name, a.nameCount, a.chars, b.name, b.nameCount, b.chars);
    // Most pairs that share a band are still far apart: no typo can bring
    // them to least.
    const double most = kItemsWeight * items.MostWithTypos() + (1 - kItemsWeight) * name.MostWithTypos();
    if (most < least)
        return most;
    items.Typos();
    name.Typos();
    return kItemsWeight * items.Jaccard() + (1 - kItemsWeight) * name.Jaccard();
}

double RecipeDuplicates::Similarity(const Recipe& a, const Recipe& b)
{
    Batch batch;
    batch.names = {a.m_strName, b.m_strName};
    batch.ingredients = {a.m_strIngredients, b.m_strIngredients};
    batch.Read(nullptr);
    return Similarity(batch.WordsOf(0), batch.WordsOf(1), 0);
}

std::optional<std::vector<RecipeDuplicates::Group>> RecipeDuplicates::Groups()
{
    if (!m_bFinished) {
        Submit();
        m_bFinished = true;
    }
    const qsizetype n = m_nAdded;
    // Steps: the recipes read, each band's pass over them, the grouping.
    const qint64 total = qint64(n) * (kBands + 2);
    if (!WaitForWorkers([this] { return m_nRead.load(); }, total))
        return Stopped();
    std::vector<quint32> taking;
    taking.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        if (i % (kCheckEvery * 64) == 0 && !GoOn(n, total))
            return Stopped();
        if (BatchOf(i).TakesPart(i % kBatch))
            taking.push_back(quint32(i));
    }
    const auto signature = [this](quint32 i) { return BatchOf(i).Signature(i % kBatch); };
    const auto bandHash = [](const quint32* sig, int band) {
        return quint32(Mix(quint64(sig[2 * band]) | quint64(sig[2 * band + 1]) << 32) >> 32);
    };

    UnionFind groups(n);
    // A pair is checked unless the bands before have joined it already;
    // what is alike enough is kept to be joined in order.
    const double threshold = m_threshold;
    const auto compare = [&](quint32 i, quint32 j, std::vector<Pair>& found) {
        if (groups.Root(i) == groups.Root(j))
            return;
        const quint32* si = signature(i);
        const quint32* sj = signature(j);
        int equal = 0;
        for (int k = 0; k < kHashes; ++k)
            equal += si[k] == sj[k];
        if (double(equal) / kHashes < kLeastEstimate)
            return;
        const double similarity =
            Similarity(BatchOf(i).WordsOf(i % kBatch), BatchOf(j).WordsOf(j % kBatch), threshold);
        if (similarity >= threshold)
            found.push_back({i, j, float(similarity)});
    };

    // Per band: the recipes ordered by that band's value, then by the next
    // band's, so that in a crowded bucket the most alike stand together.
    const size_t count = taking.size();
    std::vector<std::pair<quint64, quint32>> keys(count);
    std::vector<std::pair<quint64, quint32>> spread(count);
    // Per position: where the pairs it begins end (its bucket's end when
    // the bucket is small, else kWindow on).
    std::vector<quint32> last(count);
    const size_t tasks = (count + size_t(kPairTask) - 1) / size_t(kPairTask);
    std::vector<std::vector<Pair>> found(tasks);
    const std::atomic<bool>& cancel = m_bCancel;
    std::atomic<bool> outOfMemory{false};
    for (int band = 0; band < kBands; ++band) {
        const qint64 done = qint64(n) * (band + 1);
        // Sorted on the workers: spread by the top byte of the band's value
        // into runs, each then sorted on its own.
        std::array<size_t, kRuns + 1> runs{};
        for (size_t t = 0; t < count; ++t) {
            if (t % (kCheckEvery * 64) == 0 && !GoOn(done, total))
                return Stopped();
            const quint32* sig = signature(taking[t]);
            keys[t] = {quint64(bandHash(sig, band)) << 32 | bandHash(sig, (band + 1) % kBands), taking[t]};
            ++runs[size_t(keys[t].first >> kRunShift) + 1];
        }
        for (size_t r = 0; r < kRuns; ++r)
            runs[r + 1] += runs[r];
        std::array<size_t, kRuns> next;
        std::copy_n(runs.begin(), kRuns, next.begin());
        for (const auto& key : keys)
            spread[next[size_t(key.first >> kRunShift)]++] = key;
        for (size_t r = 0; r < kRuns; ++r) {
            if (runs[r + 1] - runs[r] > 1)
                m_pPool->start([&spread, &runs, r] {
                    std::sort(spread.begin() + qsizetype(runs[r]), spread.begin() + qsizetype(runs[r + 1]));
                });
        }
        if (!WaitForWorkers([done] { return done; }, total))
            return Stopped();
        keys.swap(spread);
        for (size_t end = count; end > 0;) {
            size_t begin = end - 1;
            while (begin > 0 && keys[begin - 1].first >> 32 == keys[end - 1].first >> 32)
                --begin;
            const bool small = end - begin <= size_t(kSmallBucket);
            for (size_t x = begin; x < end; ++x)
                last[x] = quint32(small ? end : std::min(end, x + 1 + kWindow));
            end = begin;
        }
        for (size_t task = 0; task < tasks; ++task) {
            m_pPool->start([&, task] {
                std::vector<Pair>& pairs = found[task];
                pairs.clear();
                const size_t from = task * size_t(kPairTask);
                const size_t to = std::min(count, from + size_t(kPairTask));
                try {
                    for (size_t x = from; x < to; ++x) {
                        if ((x - from) % (kCheckEvery / kWindow) == 0
                            && (cancel.load(std::memory_order_relaxed) || outOfMemory.load(std::memory_order_relaxed)))
                            return;
                        for (size_t y = x + 1; y < last[x]; ++y)
                            compare(keys[x].second, keys[y].second, pairs);
                    }
                } catch (const std::bad_alloc&) {
                    outOfMemory.store(true);
                }
            });
        }
        if (!WaitForWorkers([done] { return done; }, total))
            return Stopped();
        if (outOfMemory.load())
            throw std::bad_alloc();
        // Joined in the order of the band, as one thread comparing them in
        // turn would have.
        for (const std::vector<Pair>& pairs : found) {
            for (const Pair& pair : pairs)
                groups.Join(pair.a, pair.b, pair.similarity);
        }
        groups.Flatten();
    }
    found = {};
    keys = {};
    spread = {};
    last = {};
    if (!GoOn(qint64(n) * (kBands + 1), total))
        return Stopped();

    // Groups of two or more, in the order of their first recipe (the root
    // of each is its first).
    std::vector<quint32> size(size_t(n), 0);
    for (qsizetype i = 0; i < n; ++i)
        ++size[groups.Find(quint32(i))];
    std::vector<Group> grouped;
    std::vector<quint32> index(size_t(n), 0);
    for (qsizetype i = 0; i < n; ++i) {
        if (i % (kCheckEvery * 64) == 0 && !GoOn(qint64(n) * (kBands + 1) + i, total))
            return Stopped();
        const quint32 root = groups.Find(quint32(i));
        if (size[root] < 2)
            continue;
        if (root == quint32(i)) {
            index[root] = quint32(grouped.size());
            grouped.push_back({groups.Least(root), {}});
            grouped.back().recipes.reserve(size[root]);
        }
        grouped[index[root]].recipes.push_back(i);
    }
    if (!GoOn(total, total))
        return Stopped();
    return grouped;
}
