#pragma once

#include "model/Recipe.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

class QSemaphore;
class QThreadPool;

// Finds recipes that are nearly the same: the same dish entered twice,
// imported from two archives, renamed, with its ingredients in another
// order, other amounts, a typo or the unit in another language.
//
// What is compared: the words of the name and the words of the ingredient
// items (IngredientReader: amounts, units and comments left out), each
// folded and stemmed as the find does. The similarity of two recipes is
//     0.75 * J(items) + 0.25 * J(name)
// where J is the Jaccard index of the two word sets, a word matching its
// equal or one a letter off (its stem or the word as written, of four
// letters or more: a typo may change what the stemmer cuts off). The
// ingredients weigh most, so a renamed copy is found and another dish under
// the same name is not. A recipe without any ingredient item takes no part:
// a name alone does not make a dish.
//
// No pair of recipes is looked at unless something suggests it: a MinHash
// signature of each recipe's words (32 values) is cut into 16 bands of two;
// recipes sharing a band are candidates, their signatures compared first
// (an estimate of J) and the likely ones checked exactly as above. Within
// a band's crowded bucket (words every recipe has) each recipe is compared
// only with its nearest neighbours by the next band, so the work stays in
// proportion to the number of recipes. Groups are what the pairs found join.
//
// Add is called from one thread; the recipes' words are read on worker
// threads meanwhile, a batch at a time.
class RecipeDuplicates
{
public:
    static constexpr double kDefaultThreshold = 0.7;

    explicit RecipeDuplicates(double threshold = kDefaultThreshold);
    ~RecipeDuplicates();
    RecipeDuplicates(const RecipeDuplicates&) = delete;
    RecipeDuplicates& operator=(const RecipeDuplicates&) = delete;

    // The recipes are numbered in the order added, from 0; only the name
    // and the ingredients are kept, until their words are read.
    void Add(const Recipe& recipe);
    qsizetype Count() const { return m_nAdded; }

    struct Group {
        // The lowest similarity of the pairs that joined the group.
        double similarity = 0;
        std::vector<qsizetype> recipes; // in the order added
    };
    // The groups of two or more, ordered by their first recipe. Ends the
    // adding.
    std::vector<Group> Groups();

    // The similarity of two recipes as above (0 when either has no item).
    static double Similarity(const Recipe& a, const Recipe& b);

private:
    struct Batch;
    struct Words;
    void Submit();
    static double Similarity(const Words& a, const Words& b);
    const Batch& BatchOf(qsizetype recipe) const;

    double m_threshold;
    qsizetype m_nAdded = 0;
    std::vector<std::unique_ptr<Batch>> m_batches;
    std::unique_ptr<QThreadPool> m_pPool;
    std::unique_ptr<QSemaphore> m_pInFlight;
    bool m_bFinished = false;
};
