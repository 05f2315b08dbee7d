#pragma once

#include <functional>

#include "model/CollectionFolder.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Links between recipes: a text names another recipe as [[Name]] or by its
// place, [[Book/Chapter/Name]] (the last parts of the place are enough:
// [[Chapter/Name]]). Names are compared without regard to case. A name
// matches the first recipe of that name in the tree's order; a place whose
// parts find nothing is tried as one name, for names that hold a slash.
class RecipeLinks
{
public:
    struct Link {
        qsizetype start = 0;  // of "[["
        qsizetype length = 0; // up to and with "]]"
        QString target;       // what stands between the brackets, trimmed
    };
    // A link found in a recipe of a collection.
    struct Found {
        RecipeNode* holder = nullptr;
        int field = 0; // index into Fields()
        Link link;
    };

    // The four texts of a recipe, in the order the sheet shows them.
    static const std::vector<RcpText Recipe::*>& Fields();

    // The links of a text in their order. A link stays on one line and
    // holds no brackets of its own.
    static std::vector<Link> Find(QStringView text);
    // False when the text surely holds no link (no "[["), looked for in its
    // stored bytes.
    static bool MayHoldLinks(const RcpText& text);
    static bool MayHoldLinks(const Recipe& recipe);
    // Every link in the recipes at or below folder.
    static std::vector<Found> FindAll(const CollectionFolder& folder);
    // Appends the links of one recipe, in the order of its texts.
    static void FindIn(RecipeNode& recipe, std::vector<Found>& found);
    // Of the links found, those whose recipe may change when row of parent
    // (a recipe, or a book or chapter with everything below it) is renamed
    // or moved: a link finds its recipe by its last part or as a whole name
    // (see Resolve), so only links naming a recipe of that row, or the new
    // name given, can find another one afterwards.
    static std::vector<Found> Touching(std::vector<Found> found, const CollectionFolder& parent, int row,
                                       const QString& newName = QString());

    static QStringList Parts(const QString& target);
    // A name as links compare it (in any case).
    static QString NameKey(const QString& name);
    // The names a recipe that target finds may have: its last part, or the
    // whole target (a name that holds a slash).
    static QStringList NamesFound(const QString& target);
    // The recipe each target names below root, null for none; one walk over
    // the collection for all of them.
    static std::vector<RecipeNode*> Resolve(const CollectionFolder& root, const QStringList& targets);
    static RecipeNode* Resolve(const CollectionFolder& root, const QString& target);
    // The names from the book down to the recipe in folder.
    static QStringList PathOf(const CollectionFolder& folder, const RecipeNode& recipe);
    // The target that names recipe in the collection of root in the form of
    // old (as many parts of its place as old gives), or in full when that
    // would name another recipe. Empty when the recipe is not below root.
    static QString TargetFor(const CollectionFolder& root, const RecipeNode& recipe, const QString& old);
    // The same for a recipe of folder, found without a walk.
    static QString TargetFor(const CollectionFolder& root, const CollectionFolder& folder, const RecipeNode& recipe,
                             const QString& old);
    static QString LinkText(const QString& target) { return QStringLiteral("[[") + target + QStringLiteral("]]"); }
    // Up to max names of recipes below root that hold typed (in any case),
    // in the tree's order, each once: what a link may name.
    static QStringList Candidates(const CollectionFolder& root, const QString& typed, int max);
    // A copy of recipes leaving their collection (copied or cut, to be
    // pasted anywhere): a link of theirs to a recipe of the collection that
    // is not one of those leaving (inside tells) is written with that
    // recipe's full place, [[Book/Chapter/Name]], so that it finds the same
    // recipe from another collection while this one is open; a link among
    // those leaving stays as written, and one that finds nothing too.
    // Returns how many links were written anew.
    static int WriteOutwardInFull(const std::vector<Recipe*>& copies, const CollectionFolder& root,
                                  const std::function<bool(const RecipeNode* target)>& inside);
    // The folder of a recipe below root, found by a walk; null when none.
    static const CollectionFolder* FolderOf(const CollectionFolder& root, const RecipeNode& recipe);
};
