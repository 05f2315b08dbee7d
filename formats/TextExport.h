#pragma once

#include "storage/Archive.h"
#include "model/RcpBook.h"

#include <QString>
#include <QStringView>

class ExportBuffer;
class QIODevice;

// The plain-text layouts, in code page 1251: a character the code page lacks
// becomes '?'. A book's layout is its name and an empty line, then each
// chapter's layout (at any depth, without recursion), then its recipes; a
// recipe's is its four texts, each ending in CR LF, and one more CR LF.
void AppendBookText(ExportBuffer& out, const RcpBook& book);
void AppendRecipeText(ExportBuffer& out, const Recipe& recipe);
// The start of a book's or chapter's layout: its name and an empty line.
void AppendBookHeading(ExportBuffer& out, const RcpBook& book);

// Write one recipe's or one book's layout to an open file through a buffer of
// their own. Throw FileException when the file cannot be written; progress:
// as for WriteCollectionText.
void WriteRecipeText(QIODevice& file, const Recipe& recipe);
void WriteBookText(QIODevice& file, const RcpBook& book, const ProgressHook& progress = {});

// Appends the layout of every book to the end of an open file, through one
// buffer. pathName names the file in errors (by default the device's name).
// Throws FileException when the file cannot be written. The progress hook,
// if any, hears of the recipes written out of all of them about every
// megabyte, and may stop the export (ArchiveException::cancelled).
void WriteCollectionText(QIODevice& file, const RcpBookList& books, const QString& pathName = QString(),
                         const ProgressHook& progress = {});
// The recipes of a book, its chapters' at any depth included.
qint64 CountRecipes(const RcpBook& book);

// A text as the layouts fill it in: it ends at its first zero character, as a
// C string does, so what a damaged file holds after a zero stays out.
QStringView LayoutField(const QString& text);
