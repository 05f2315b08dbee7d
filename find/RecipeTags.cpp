#include "find/RecipeTags.h"

QStringList RecipeTags(const Recipe&)
{
    return {};
}
