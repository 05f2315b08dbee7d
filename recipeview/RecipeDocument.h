#pragma once

#include "settings/CharFormat.h"
#include "recipeview/RecipeRendering.h"

#include <array>

class QTextDocument;

using SectionFormats = std::array<const CHARFORMAT*, RecipeRendering::SectionCount>;

// Replaces the document's contents with the rendering's text in the default
// format, then lays each section's format over its range, name first. Only the
// fields under a format's mask change, so a later section overrides an earlier
// one where their ranges meet. A null format is skipped. The lines under the
// name take the notes' format, a source that is a web address is a link, and
// the amounts a scale changed get a light background of their own over the
// section's format.
void FillRecipeDocument(QTextDocument& doc, const RecipeRendering& rendering, const SectionFormats& formats);
