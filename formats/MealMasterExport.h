#pragma once

#include "model/RcpBook.h"

#include <QString>
#include <QStringList>

class CodePage;
class ExportBuffer;
class QIODevice;

// The whole collection as Meal-Master text in the classic one-column layout:
// per recipe a header, Title, Categories (the book's and chapters' names from
// the outermost in, then the recipe's tags, or where it has none those of a
// notes line "Категории: ..."), Yield (the servings, or where it has none
// what a notes line "Выход: ..." gives), the ingredient lines in the ingredient
// columns with "-" continuation lines, the method's lines as paragraphs
// wrapped at 80 columns, the other lines of the notes as paragraphs after
// "Notes:", the rating as "Rating: N" unless it is 0, and the MMMMM footer.
// Lines end in CR LF.
void AppendCollectionMealMaster(ExportBuffer& out, const RcpBookList& books, const CodePage& page);
// One recipe's layout, put together in scratch (kept between calls so that
// it is not made anew for each), with the categories line given.
void AppendRecipeMealMaster(ExportBuffer& out, const Recipe& recipe, const QString& categories, const CodePage& page,
                            QString& scratch);
// The categories line of the books and chapters named, outermost first.
QString MealMasterCategories(const QStringList& path);

// The code page an export takes by default: cp1251 when every text of the
// collection has its characters there, else UTF-8.
QString DefaultMealMasterEncoding(const RcpBookList& books);

// Writes it to an open file through one buffer; pathName names the file in
// errors. Throws FileException.
void WriteCollectionMealMaster(QIODevice& file, const RcpBookList& books, const CodePage& page,
                               const QString& pathName = QString());
