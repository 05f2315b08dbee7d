#pragma once

#include "model/RcpBook.h"

#include <QString>
#include <QStringList>

class ExportBuffer;
class QIODevice;

// Recipes as schema.org Recipe objects in JSON-LD, the form recipe web pages
// embed: @context, @type, name, recipeCategory (the category given), keywords
// (the recipe's tags but that one), description (the notes), image (the
// pictures: the addresses given in pictures, one for each of its first
// pictures (an empty one leaves its picture out), or without them each as a data: address; one with a caption as
// an ImageObject), recipeYield (the servings), prepTime, cookTime and
// totalTime, author, url (the source when it is an address, else isBasedOn),
// recipeIngredient (a text per ingredient line) and recipeInstructions (a
// HowToStep per paragraph of the method). Where the record has no tags,
// servings, source or times of its own, the labelled notes lines an import
// wrote for them before the records had them give them (the categories of
// "Категории: ..." the keywords), and the description leaves those lines
// out. An export read back and exported again is the same.
// Characters that would read as the start of an HTML tag or entity are
// written as entities, since readers take these texts for HTML.
void AppendRecipeJsonLd(ExportBuffer& out, const Recipe& recipe, const QString& category,
                        const QStringList* pictures = nullptr);

// The whole collection as one JSON array of them, each recipe's category the
// chapter (or book) that holds it.
void AppendCollectionJsonLd(ExportBuffer& out, const RcpBookList& books);

// Writes it to an open file through one buffer; pathName names the file in
// errors. Throws FileException.
void WriteCollectionJsonLd(QIODevice& file, const RcpBookList& books, const QString& pathName = QString());
