#pragma once

#include "model/RcpBook.h"

#include <QString>

class ExportBuffer;
class QIODevice;

// The whole collection as UTF-8 JSON, one line:
// {"books":[{"name":…,"chapters":[…],"recipes":[{"name":…,"ingredients":…,
// "method":…,"notes":…,"rating":N}]}]} and a line break. Characters that
// cannot stand in a JSON string as they are (quote, backslash, controls, a
// lone half of a surrogate pair) are escaped. Chapters nest to any depth
// without recursion.
// A text as a JSON string, quotes included.
void AppendJsonString(ExportBuffer& out, QStringView text);
// The most bytes a text of units UTF-16 units takes as a JSON string: six a
// unit ("\u001f"), and the quotes.
constexpr qsizetype JsonStringRoom(qsizetype units) { return 6 * units + 2; }
// The same written at out, which has room for JsonStringRoom(text.size())
// bytes; returns the end of what was written.
char* PutJsonString(char* out, QStringView text);
inline void AppendJsonString(ExportBuffer& out, const QString& text) { AppendJsonString(out, QStringView(text)); }
void AppendJsonString(ExportBuffer& out, const RcpText& text);
// One recipe's object. A recipe's extras follow its rating when it has them:
// "tags" (texts), "servings" ({"amount":N,"unit":…}), "source",
// "prepMinutes", "cookMinutes", "totalMinutes" and "pictures" (each
// {"type":…,"caption":…,"size":N,"sha256":…}, never the bytes).
void AppendRecipeJson(ExportBuffer& out, const Recipe& recipe);
// A book's or chapter's "description" and "pictures", after its name.
void AppendBookExtrasJson(ExportBuffer& out, const RcpBook& book);

void AppendCollectionJson(ExportBuffer& out, const RcpBookList& books);

// Writes it to an open file through one buffer; pathName names the file in
// errors (by default the device's name). Throws FileException.
void WriteCollectionJson(QIODevice& file, const RcpBookList& books, const QString& pathName = QString());
