#include "find/RecipeDuplicates.h"

#include "find/RecipeFinder.h"
#include "find/TextFolding.h"
#include "find/WordStemmer.h"
#include "kitchen/IngredientReader.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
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
// letters or more).
constexpr qsizetype kTypoStem = 4;
constexpr double kItemsWeight = 0.75;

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

struct Word {
    QString stem;
    QString folded;
};

// The words of a text, at most max.
void AddWords(QStringView text, WordStemmer& stemmer, std::vector<Word>& words, int max)
{
    TextFolding::ForEachWord(text, [&](const QString& word) {
        if (int(words.size()) < max && word.size() > 1 && word.size() < 0x8000)
            words.push_back({stemmer.Stem(word), word});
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

    void Read()
    {
        thread_local WordStemmer stemmer;
        const size_t n = names.size();
        try {
            first.reserve(n + 1);
            nameCount.reserve(n);
            signature.assign(n * kHashes, 0xFFFFFFFFu);
            std::vector<Word> name;
            std::vector<Word> items;
            for (size_t r = 0; r < n; ++r) {
                first.push_back(quint32(words.size()));
                name.clear();
                items.clear();
                AddWords(names[r].ToString(), stemmer, name, kMaxNameWords);
                const QString text = ingredients[r].ToString();
                for (QStringView line : QStringView(text).split(u'\n')) {
                    if (int(items.size()) >= kMaxItemWords)
                        break;
                    const IngredientLine read = IngredientReader::Read(line.trimmed());
                    if (read.kind == IngredientLine::Ingredient)
                        AddWords(read.item, stemmer, items, kMaxItemWords);
                }
                if (items.empty())
                    name.clear(); // takes no part
                nameCount.push_back(quint32(Append(name)));
                Append(items);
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
        names = {};
        ingredients = {};
    }

    // Appends a part's words, each once, ordered by hash; returns how many.
    size_t Append(const std::vector<Word>& part)
    {
        const size_t begin = words.size();
        for (const Word& word : part) {
            const quint32 hash = quint32(Mix(qHash(word.stem)) >> 32);
            bool seen = false;
            for (size_t w = begin; w < words.size() && !seen; ++w)
                seen = words[w].hash == hash && Text(words[w]) == QStringView(word.stem);
            if (seen)
                continue;
            words.push_back({hash, quint32(chars.size()), quint16(word.stem.size()), quint16(word.folded.size())});
            chars.append(reinterpret_cast<const char16_t*>(word.stem.utf16()), size_t(word.stem.size()));
            chars.append(reinterpret_cast<const char16_t*>(word.folded.utf16()), size_t(word.folded.size()));
        }
        std::sort(words.begin() + qsizetype(begin), words.end(),
                  [](const WordRef& a, const WordRef& b) { return a.hash < b.hash; });
        return words.size() - begin;
    }
    QStringView Text(const WordRef& ref) const { return QStringView(chars.data() + ref.at, qsizetype(ref.stem)); }
};

namespace {

QStringView StemOf(const WordRef& ref, const char16_t* chars)
{
    return QStringView(chars + ref.at, qsizetype(ref.stem));
}

QStringView WordOf(const WordRef& ref, const char16_t* chars)
{
    return QStringView(chars + ref.at + ref.stem, qsizetype(ref.size));
}

// Whether two words that are not the same are one letter apart: their
// stems, or the words themselves, from kTypoStem letters on.
bool OneTypoApart(const WordRef& a, const char16_t* ca, const WordRef& b, const char16_t* cb)
{
    if (a.stem >= kTypoStem && b.stem >= kTypoStem && RecipeFinder::AtMostOneEdit(StemOf(a, ca), StemOf(b, cb)))
        return true;
    return a.size >= kTypoStem && b.size >= kTypoStem && RecipeFinder::AtMostOneEdit(WordOf(a, ca), WordOf(b, cb));
}

// The Jaccard index of two word sets, a word matching its equal or, when
// long enough, a word a letter off.
double Jaccard(const WordRef* a, int na, const char16_t* ca, const WordRef* b, int nb, const char16_t* cb)
{
    if (na == 0 && nb == 0)
        return 1;
    if (na == 0 || nb == 0)
        return 0;
    const auto text = StemOf;
    std::vector<char> usedA(size_t(na), 0);
    std::vector<char> usedB(size_t(nb), 0);
    int matched = 0;
    for (int i = 0, j = 0; i < na && j < nb;) {
        if (a[i].hash < b[j].hash) {
            ++i;
        } else if (b[j].hash < a[i].hash) {
            ++j;
        } else {
            if (text(a[i], ca) == text(b[j], cb)) {
                usedA[size_t(i)] = usedB[size_t(j)] = 1;
                ++matched;
            }
            ++i;
            ++j;
        }
    }
    for (int i = 0; i < na && matched < nb; ++i) {
        if (usedA[size_t(i)])
            continue;
        for (int j = 0; j < nb; ++j) {
            if (!usedB[size_t(j)] && OneTypoApart(a[i], ca, b[j], cb)) {
                usedB[size_t(j)] = 1;
                ++matched;
                break;
            }
        }
    }
    return double(matched) / double(na + nb - matched);
}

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
    m_pPool->waitForDone();
}

void RecipeDuplicates::Add(const Recipe& recipe)
{
    if (m_bFinished)
        return;
    if (m_batches.empty() || m_batches.back()->names.size() == size_t(kBatch)) {
        Submit();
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
    if (m_batches.empty() || m_batches.back()->submitted)
        return;
    Batch* batch = m_batches.back().get();
    batch->submitted = true;
    QSemaphore* inFlight = m_pInFlight.get();
    // Batches waiting to be read hold texts; only so many at a time.
    inFlight->acquire();
    m_pPool->start([batch, inFlight] {
        batch->Read();
        inFlight->release();
    });
}

const RecipeDuplicates::Batch& RecipeDuplicates::BatchOf(qsizetype recipe) const
{
    return *m_batches[size_t(recipe / kBatch)];
}

double RecipeDuplicates::Similarity(const Words& a, const Words& b)
{
    if (a.itemCount == 0 || b.itemCount == 0)
        return 0;
    return kItemsWeight * Jaccard(a.items, a.itemCount, a.chars, b.items, b.itemCount, b.chars)
        + (1 - kItemsWeight) * Jaccard(a.name, a.nameCount, a.chars, b.name, b.nameCount, b.chars);
}

double RecipeDuplicates::Similarity(const Recipe& a, const Recipe& b)
{
    Batch batch;
    batch.names = {a.m_strName, b.m_strName};
    batch.ingredients = {a.m_strIngredients, b.m_strIngredients};
    batch.Read();
    return Similarity(batch.WordsOf(0), batch.WordsOf(1));
}

std::vector<RecipeDuplicates::Group> RecipeDuplicates::Groups()
{
    if (!m_bFinished) {
        Submit();
        m_pPool->waitForDone();
        m_bFinished = true;
    }
    const qsizetype n = m_nAdded;
    std::vector<quint32> taking;
    taking.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        if (BatchOf(i).TakesPart(i % kBatch))
            taking.push_back(quint32(i));
    }
    const auto signature = [this](quint32 i) { return BatchOf(i).Signature(i % kBatch); };
    const auto bandHash = [](const quint32* sig, int band) {
        return quint32(Mix(quint64(sig[2 * band]) | quint64(sig[2 * band + 1]) << 32) >> 32);
    };

    UnionFind groups(n);
    const auto compare = [&](quint32 i, quint32 j) {
        if (groups.Find(i) == groups.Find(j))
            return;
        const quint32* si = signature(i);
        const quint32* sj = signature(j);
        int equal = 0;
        for (int k = 0; k < kHashes; ++k)
            equal += si[k] == sj[k];
        if (double(equal) / kHashes < kLeastEstimate)
            return;
        const double similarity = Similarity(BatchOf(i).WordsOf(i % kBatch), BatchOf(j).WordsOf(j % kBatch));
        if (similarity >= m_threshold)
            groups.Join(i, j, float(similarity));
    };

    // Per band: the recipes ordered by that band's value, then by the next
    // band's, so that in a crowded bucket the most alike stand together.
    std::vector<std::pair<quint64, quint32>> keys(taking.size());
    for (int band = 0; band < kBands; ++band) {
        for (size_t t = 0; t < taking.size(); ++t) {
            const quint32* sig = signature(taking[t]);
            keys[t] = {quint64(bandHash(sig, band)) << 32 | bandHash(sig, (band + 1) % kBands), taking[t]};
        }
        std::sort(keys.begin(), keys.end());
        for (size_t begin = 0; begin < keys.size();) {
            size_t end = begin + 1;
            while (end < keys.size() && keys[end].first >> 32 == keys[begin].first >> 32)
                ++end;
            const bool small = end - begin <= size_t(kSmallBucket);
            for (size_t x = begin; x < end; ++x) {
                const size_t last = small ? end : std::min(end, x + 1 + kWindow);
                for (size_t y = x + 1; y < last; ++y)
                    compare(keys[x].second, keys[y].second);
            }
            begin = end;
        }
    }

    // Groups of two or more, in the order of their first recipe (the root
    // of each is its first).
    std::vector<quint32> size(size_t(n), 0);
    for (qsizetype i = 0; i < n; ++i)
        ++size[groups.Find(quint32(i))];
    std::vector<Group> found;
    std::vector<quint32> index(size_t(n), 0);
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 root = groups.Find(quint32(i));
        if (size[root] < 2)
            continue;
        if (root == quint32(i)) {
            index[root] = quint32(found.size());
            found.push_back({groups.Least(root), {}});
            found.back().recipes.reserve(size[root]);
        }
        found[index[root]].recipes.push_back(i);
    }
    return found;
}
