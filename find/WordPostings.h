#pragma once

#include "find/FindQuery.h"
#include "find/RecipeFinder.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

class WordStemmer;

// The folded words of some texts, each with its stem and the numbers of the
// texts it is in: what the filter looks words up in instead of reading every
// text. A word matches a term as RecipeFinder has it: the same word, one it
// begins while it is typed, one of the same stem, and with typos allowed one
// a single letter away.
class WordPostings
{
public:
    // Fed with the words of text 0, then of text 1 and so on (a number never
    // goes down); Finish makes the postings.
    class Builder
    {
    public:
        void Add(std::uint32_t text, const QString& word);
        WordPostings Finish(WordStemmer& stemmer);

    private:
        QHash<QString, std::uint32_t> m_ids;
        std::vector<QString> m_words;
        std::vector<std::uint32_t> m_last; // per word, the last text added
        std::vector<std::uint32_t> m_counts;
        // (word, text) in the order added.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> m_pairs;
    };

    // Calls found(text) for every text with a word that matches term; a
    // text may come more than once, in no particular order.
    template <class Found>
    void ForEachMatch(const FindQuery::Term& term, bool typos, Found found) const
    {
        ForEachWord(term, typos, [&](std::uint32_t w) {
            std::uint32_t text = 0;
            const std::uint8_t* const end = m_bytes.data() + m_first[w + 1];
            for (const std::uint8_t* at = m_bytes.data() + m_first[w]; at < end;) {
                std::uint32_t delta = 0;
                for (int shift = 0;; shift += 7) {
                    const std::uint8_t byte = *at++;
                    delta |= std::uint32_t(byte & 0x7F) << shift;
                    if (!(byte & 0x80))
                        break;
                }
                text += delta;
                found(text);
            }
        });
    }

    size_t WordCount() const { return m_words.size(); }
    // Bytes held, roughly.
    size_t MemoryUse() const;

private:
    template <class Add>
    void ForEachWord(const FindQuery::Term& term, bool typos, Add add) const;
    // A stem is the word less its ending, so a word of another first letter
    // has another stem: the finder reading a text stems only likely words,
    // and the postings answer as it does.
    static bool StemLikely(const QString& word, const QString& stem)
    {
        return !stem.isEmpty() && word.size() + 1 >= stem.size() && word.at(0) == stem.at(0);
    }

    std::vector<QString> m_words;          // in the order of their text
    std::vector<QString> m_stems;          // per word
    std::vector<std::uint32_t> m_byStem;   // words in the order of their stem
    std::vector<std::uint32_t> m_first;    // per word, where its texts begin; one more at the end
    std::vector<std::uint8_t> m_bytes;     // each word's texts, ascending, as varint steps
};

template <class Add>
void WordPostings::ForEachWord(const FindQuery::Term& term, bool typos, Add add) const
{
    static constexpr qsizetype kTypoMinLetters = 5;
    if (typos && term.word.size() >= kTypoMinLetters) {
        for (std::uint32_t w = 0; w < m_words.size(); ++w) {
            const QString& word = m_words[w];
            if (word == term.word || (term.prefix && word.startsWith(term.word))
                || (m_stems[w] == term.stem && StemLikely(word, term.stem)) || RecipeFinder::AtMostOneEdit(word, term.word)
                || (qAbs(word.size() - term.word.size()) <= 3 && RecipeFinder::AtMostOneEdit(m_stems[w], term.stem)))
                add(w);
        }
        return;
    }
    // The word itself, and every word it begins while it is typed; those
    // are found again through their stem at most once more, which is harmless.
    auto it = std::lower_bound(m_words.begin(), m_words.end(), term.word);
    for (; it != m_words.end() && it->startsWith(term.word); ++it) {
        if (term.prefix || *it == term.word)
            add(std::uint32_t(it - m_words.begin()));
        else
            break;
    }
    if (term.stem.isEmpty())
        return;
    auto stem = std::lower_bound(m_byStem.begin(), m_byStem.end(), term.stem,
                                 [this](std::uint32_t w, const QString& s) { return m_stems[w] < s; });
    for (; stem != m_byStem.end() && m_stems[*stem] == term.stem; ++stem) {
        if (StemLikely(m_words[*stem], term.stem))
            add(*stem);
    }
}
