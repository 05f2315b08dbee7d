#pragma once

#include "model/RcpBook.h"

#include <QString>

class ExportBuffer;
class QIODevice;

// Recipes as schema.org Recipe objects in JSON-LD, the form recipe web pages
// embed: @context, @type, name, recipeCategory (the category given, then
// those of a notes line "Категории: ..."), description (the notes), the
// fields an import writes as labelled notes lines (recipeYield, prepTime,
// cookTime and totalTime, author, url) from those lines, which the
// description then leaves out, recipeIngredient (a text per ingredient line)
// and recipeInstructions (a HowToStep per paragraph of the method). An export
// read back and exported again is the same. Characters that would read as
// the start of an HTML tag or entity are written as entities, since readers
// take these texts for HTML.
void AppendRecipeJsonLd(ExportBuffer& out, const Recipe& recipe, const QString& category);

// The whole collection as one JSON array of them, each recipe's category the
// chapter (or book) that holds it.
void AppendCollectionJsonLd(ExportBuffer& out, const RcpBookList& books);

// Writes it to an open file through one buffer; pathName names the file in
// errors. Throws FileException.
void WriteCollectionJsonLd(QIODevice& file, const RcpBookList& books, const QString& pathName = QString());
