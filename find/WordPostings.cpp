/*
 * Builds an index from words to texts in two phases. Add numbers each new word as it arrives and
 * records (word, text) pairs; Finish sorts the words, lays the pairs out by word in one counting
 * pass, and packs each word's texts into the varint steps that ForEachMatch decodes. Texts must
 * arrive in ascending order, since both the check for repeats and the steps rest on it.
 */
#include "find/WordPostings.h"

#include "find/WordStemmer.h"

#include <numeric>

void WordPostings::Builder::Add(std::uint32_t text, const QString& word)
{
    auto it = m_ids.constFind(word);
    std::uint32_t id;
    if (it == m_ids.constEnd()) {
        id = std::uint32_t(m_words.size());
        m_ids.insert(word, id);
        m_words.push_back(word);
        m_last.push_back(text);
        m_counts.push_back(0);
    } else {
        id = *it;
        // As texts come in order, comparing with the word's last text is enough to keep a repeat
        // within one text from making a second pair.
        if (m_last[id] == text && m_counts[id] > 0)
            return;
        m_last[id] = text;
    }
    ++m_counts[id];
    m_pairs.emplace_back(id, text);
}

WordPostings WordPostings::Builder::Finish(WordStemmer& stemmer)
{
    WordPostings postings;
    const std::uint32_t words = std::uint32_t(m_words.size());
    std::vector<std::uint32_t> order(words);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) { return m_words[a] < m_words[b]; });
    // The inverse of order: from a word's number on arrival to its sorted place. Words arriving as
    // c, a, b give order {1, 2, 0} and rank {2, 0, 1}.
    std::vector<std::uint32_t> rank(words);
    postings.m_words.reserve(words);
    postings.m_stems.reserve(words);
    for (std::uint32_t r = 0; r < words; ++r) {
        rank[order[r]] = r;
        postings.m_words.push_back(m_words[order[r]]);
        postings.m_stems.push_back(stemmer.Stem(postings.m_words.back()));
    }
    // The pairs came in the order of the texts, so each word's texts come
    // out ascending when laid out by word; each is kept as the varint of its
    // distance from the one before (a byte for most).
    std::vector<std::uint32_t> start(size_t(words) + 1, 0);
    for (std::uint32_t r = 0; r < words; ++r)
        start[r + 1] = start[r] + m_counts[order[r]];
    std::vector<std::uint32_t> texts(m_pairs.size());
    // The next free slot of each word, a copy because start is still needed to bound the runs
    // below.
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const auto& [id, text] : m_pairs)
        texts[next[rank[id]]++] = text;
    m_pairs = {};
    postings.m_first.assign(size_t(words) + 1, 0);
    postings.m_bytes.reserve(texts.size() + texts.size() / 4);
    for (std::uint32_t r = 0; r < words; ++r) {
        std::uint32_t before = 0;
        for (std::uint32_t i = start[r]; i < start[r + 1]; ++i) {
            std::uint32_t delta = texts[i] - before;
            before = texts[i];
            // Seven bits go out at a time, lowest first, the top bit set while more follow: 300
            // becomes 0xAC 0x02.
            while (delta >= 0x80) {
                postings.m_bytes.push_back(std::uint8_t(delta | 0x80));
                delta >>= 7;
            }
            postings.m_bytes.push_back(std::uint8_t(delta));
        }
        postings.m_first[r + 1] = std::uint32_t(postings.m_bytes.size());
    }
    postings.m_bytes.shrink_to_fit();
    postings.m_byStem.resize(words);
    std::iota(postings.m_byStem.begin(), postings.m_byStem.end(), 0u);
    std::sort(postings.m_byStem.begin(), postings.m_byStem.end(), [&postings](std::uint32_t a, std::uint32_t b) {
        return postings.m_stems[a] < postings.m_stems[b];
    });
    *this = Builder();
    return postings;
}

size_t WordPostings::MemoryUse() const
{
    size_t bytes = 0;
    for (size_t w = 0; w < m_words.size(); ++w)
        bytes += 2 * sizeof(QString) + size_t(m_words[w].capacity() + m_stems[w].capacity()) * 2 + 32;
    return bytes + (m_byStem.size() + m_first.size()) * sizeof(std::uint32_t) + m_bytes.size();
}
