#pragma once

#include "model/Recipe.h"
#include "storage/Archive.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
// Add and Groups are called from one thread; the recipes' words are read on
// worker threads meanwhile, a batch at a time, and the candidates of each
// band are compared on them too (the pairs found are joined afterwards in
// the order of the band, so the groups are the same however the work was
// shared). Every long pass looks for a cancel often enough to stop within a
// few milliseconds, even at a million recipes.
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

    // Stops the work as soon as it can; safe from any thread. Add takes no
    // more recipes, the workers drop what they read, and Groups lets go of
    // the rest and finds nothing.
    void Cancel();
    bool IsCancelled() const { return m_bCancel.load(std::memory_order_relaxed); }
    // Hears, on the thread that adds and asks for the groups, of the work
    // done: recipes read while adding (total -1), then steps out of a known
    // total. Answering false cancels. Never called once the work is
    // cancelled.
    void SetProgress(ProgressHook progress) { m_progress = std::move(progress); }

    struct Group {
        // The lowest similarity of the pairs that joined the group.
        double similarity = 0;
        std::vector<qsizetype> recipes; // in the order added
    };
    // The groups of two or more, ordered by their first recipe; none at all
    // (not an empty list) when the work was cancelled before it ended. Ends
    // the adding.
    std::optional<std::vector<Group>> Groups();

    // The similarity of two recipes as above (0 when either has no item).
    static double Similarity(const Recipe& a, const Recipe& b);

private:
    struct Batch;
    struct Words;
    struct Pair;
    void Submit();
    // Whether to go on: false once cancelled, or when the progress hook says
    // to stop (which cancels).
    bool GoOn(qint64 done, qint64 total);
    // Waits for the workers' tasks, telling of the progress meanwhile; false
    // when cancelled.
    bool WaitForWorkers(const std::function<qint64()>& done, qint64 total);
    std::optional<std::vector<Group>> Stopped();
    // The similarity of two recipes as above; when it is surely below least,
    // some value below least, found without looking for typos.
    static double Similarity(const Words& a, const Words& b, double least);
    const Batch& BatchOf(qsizetype recipe) const;

    double m_threshold;
    qsizetype m_nAdded = 0;
    std::vector<std::unique_ptr<Batch>> m_batches;
    std::unique_ptr<QThreadPool> m_pPool;
    std::unique_ptr<QSemaphore> m_pInFlight;
    bool m_bFinished = false;
    std::atomic<bool> m_bCancel{false};
    // Recipes whose words were read, counted by the workers.
    std::atomic<qint64> m_nRead{0};
    ProgressHook m_progress;
};
