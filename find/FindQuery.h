#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class WordStemmer;

// What the find looks for, read from one line as a person types it:
//   words          each must be found (in the name, or in any text)
//   #tag           the recipe has that tag
//   есть: a, b     the ingredients hold every item (a line with all its words)
//   без: c         the ingredients hold none of these
// Words are folded (TextFolding) and stemmed. The lists run to the next
// "есть:" or "без:" or to the end; their items are parted by commas.
struct FindQuery
{
    struct Term {
        QString word;  // folded
        QString stem;
        bool prefix = false; // the word being typed: any word it begins matches
    };
    using Item = std::vector<Term>; // the words of one ingredient item

    // typing: the last word, when nothing follows it, may be unfinished.
    static FindQuery Parse(const QString& text, WordStemmer& stemmer, bool typing = false);

    bool IsEmpty() const { return words.empty() && tags.empty() && has.empty() && without.empty(); }

    std::vector<Term> words;
    std::vector<Term> tags;
    std::vector<Item> has;
    std::vector<Item> without;
};
