/*
 * Answers every recipe with an empty tag list, without reading it.
 */
#include "search/RecipeTags.h"

QStringList RecipeTags(const Recipe&)
{
    return {};
}
