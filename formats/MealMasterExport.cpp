#include "formats/MealMasterExport.h"

#include "formats/CodePage.h"
#include "formats/ExportBuffer.h"
#include "formats/MealMasterReader.h"
#include "model/CodePage1251.h"

#include <QStringList>

#include <vector>

const QString kCategoriesLabel = QStringLiteral("Категории:");
const QString kYieldLabel = QStringLiteral("Выход:");

namespace {

constexpr qsizetype kWidth = 80;
constexpr qsizetype kTextColumn = 11;

// The lines of a text, whatever ends them.
QList<QStringView> Lines(const QString& text)
{
    QList<QStringView> lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.append(line);
    }
    return lines;
}

// Splits text into pieces of at most width characters, at spaces where it can.
QStringList Wrap(QStringView text, qsizetype width)
{
    QStringList pieces;
    text = text.trimmed();
    while (text.size() > width) {
        qsizetype cut = text.left(width + 1).lastIndexOf(u' ');
        if (cut <= 0)
            cut = width;
        pieces.append(text.left(cut).trimmed().toString());
        text = text.mid(cut).trimmed();
    }
    if (!text.isEmpty())
        pieces.append(text.toString());
    return pieces;
}

bool IsAmountStart(QStringView word)
{
    if (word.isEmpty() || word.size() > 7)
        return false;
    bool digit = false;
    for (const QChar c : word) {
        if (c.isDigit())
            digit = true;
        else if (c != u'/' && c != u'.' && c != u',' && c != u'-')
            return false;
    }
    return digit;
}

// One ingredient line in the columns: an amount of up to seven characters
// (a whole number and a fraction count as one) and a unit of up to two go in
// their columns, the rest in the text column.
void AppendIngredient(QString& out, QStringView line)
{
    line = line.trimmed();
    if (line.isEmpty())
        return;
    const QList<QStringView> words = line.split(u' ', Qt::SkipEmptyParts);
    qsizetype used = 0;
    QString amount;
    if (IsAmountStart(words.at(0))) {
        amount = words.at(0).toString();
        used = 1;
        if (words.size() > 1 && words.at(1).contains(u'/') && IsAmountStart(words.at(1))
            && amount.size() + 1 + words.at(1).size() <= 7) {
            amount += u' ' + words.at(1).toString();
            used = 2;
        }
    }
    QString unit;
    if (used > 0 && words.size() > used + 1 && words.at(used).size() <= 2 && !words.at(used).startsWith(u'-')) {
        unit = words.at(used).toString();
        ++used;
    }
    QString text;
    for (qsizetype i = used; i < words.size(); ++i) {
        if (!text.isEmpty())
            text += u' ';
        text += words.at(i);
    }
    // A text that starts with a dash would read as a continuation line; the
    // dash goes to the unit column instead.
    if (used == 0 && text.startsWith(u'-')) {
        unit = QStringLiteral("-");
        text = text.mid(1).trimmed();
    }
    QStringList pieces = Wrap(text, kWidth - kTextColumn - 1);
    if (pieces.isEmpty())
        pieces.append(QString());
    out += amount.rightJustified(7) + u' ' + unit.leftJustified(2) + u' ' + pieces.first();
    while (out.endsWith(u' '))
        out.chop(1);
    out += QLatin1String("\r\n");
    for (qsizetype i = 1; i < pieces.size(); ++i)
        out += QString(kTextColumn, u' ') + u'-' + pieces.at(i) + QLatin1String("\r\n");
}

void AppendRecipe(QString& out, const Recipe& recipe, const QStringList& categories)
{
    out += QLatin1String("MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n");
    out += QLatin1String("      Title: ") + recipe.m_strName.simplified() + QLatin1String("\r\n");
    QStringList names;
    for (const QString& category : categories)
        names.append(QString(category).replace(u',', u';').simplified());
    out += QLatin1String(" Categories: ") + names.join(QLatin1String(", ")) + QLatin1String("\r\n");
    for (const QStringView line : Lines(recipe.m_strNotes)) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(kYieldLabel)) {
            out += QLatin1String("      Yield: ") + trimmed.mid(kYieldLabel.size()).trimmed().toString()
                + QLatin1String("\r\n");
            break;
        }
    }
    out += QLatin1String("\r\n");
    for (const QStringView line : Lines(recipe.m_strIngredients))
        AppendIngredient(out, line);
    out += QLatin1String("\r\n");
    for (const QStringView line : Lines(recipe.m_strMethod)) {
        const QStringList pieces = Wrap(line, kWidth - 2);
        if (pieces.isEmpty())
            continue;
        // Indented, so that no line of the method reads as a header or footer.
        for (const QString& piece : pieces)
            out += QLatin1String("  ") + piece + QLatin1String("\r\n");
        out += QLatin1String("\r\n");
    }
    out += QLatin1String("MMMMM\r\n\r\n");
}

void Put(ExportBuffer& out, const QString& text, const CodePage& page)
{
    if (!page.IsUtf8() && page.Name() == QLatin1String("cp1251")) {
        char* p = out.Reserve(text.size());
        out.Advance(CodePage1251::EncodeLossyInto(reinterpret_cast<const char16_t*>(text.constData()), text.size(), p));
        return;
    }
    const QByteArray bytes = page.Encode(text);
    out.Append(bytes.constData(), bytes.size());
}

// Every recipe with the names of the book and chapters holding it, outermost first.
template <class Visit>
void ForEachRecipe(const RcpBookList& books, Visit visit)
{
    QStringList path;
    std::vector<const RcpBookNode*> stack;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext) {
        stack.assign(1, book);
        path = QStringList{book->m_strName};
        while (!stack.empty()) {
            const RcpBookNode* current = stack.back();
            stack.pop_back();
            if (!current) {
                path.removeLast();
                continue;
            }
            if (current != book)
                path.append(current->m_strName);
            for (const RecipeNode* recipe = current->m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
                visit(*recipe, path);
            // Chapters in order, each closing its name when done.
            if (current != book)
                stack.push_back(nullptr);
            std::vector<const RcpBookNode*> chapters;
            for (const RcpBookNode* chapter = current->m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
                chapters.push_back(chapter);
            stack.insert(stack.end(), chapters.rbegin(), chapters.rend());
        }
    }
}

} // namespace

QString DefaultMealMasterEncoding(const RcpBookList& books)
{
    bool fits = true;
    ForEachRecipe(books, [&](const Recipe& recipe, const QStringList& path) {
        if (!fits)
            return;
        for (const QString& name : path)
            fits = fits && CodePage1251::CanEncode(name);
        fits = fits && CodePage1251::CanEncode(recipe.m_strName) && CodePage1251::CanEncode(recipe.m_strIngredients)
            && CodePage1251::CanEncode(recipe.m_strMethod) && CodePage1251::CanEncode(recipe.m_strNotes);
    });
    return fits ? QStringLiteral("cp1251") : QStringLiteral("utf-8");
}

void AppendCollectionMealMaster(ExportBuffer& out, const RcpBookList& books, const CodePage& page)
{
    QString text;
    ForEachRecipe(books, [&](const Recipe& recipe, const QStringList& path) {
        text.clear();
        AppendRecipe(text, recipe, path);
        Put(out, text, page);
        out.CountRecipe();
    });
}

void WriteCollectionMealMaster(QIODevice& file, const RcpBookList& books, const CodePage& page, const QString& pathName)
{
    ExportBuffer out(file, pathName);
    AppendCollectionMealMaster(out, books, page);
    out.Flush();
}
