#pragma once

#include "model/RcpBook.h"

#include <QString>
#include <QStringList>

#include <vector>

class Recipe;

// The tags of a recipe, as the find's "#tag" looks for them and its words
// beside the texts: the one place the find reads them.
QStringList RecipeTags(const Recipe& recipe);

// A tag the recipes of a collection use, and how many of them carry it.
struct TagCount {
    QString tag;
    int count = 0;
};

// Every tag used in the books, chapters to any depth, with its count, in the
// order of names. Tags that differ in case only are one, written as first met.
std::vector<TagCount> CountTags(const RcpBookList& books);
// The same over several collections' books at once.
std::vector<TagCount> CountTags(const std::vector<const RcpBookList*>& collections);

// True when the recipe carries the tag, case aside.
bool HasTag(const Recipe& recipe, const QString& tag);

// Copies of the recipes of the books, chapters to any depth, that carry the
// tag, in the tree's order, appended to into's own recipes; how many.
int CopyTagged(const RcpBookList& books, const QString& tag, RcpBook& into);
