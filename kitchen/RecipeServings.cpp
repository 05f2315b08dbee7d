#include "kitchen/RecipeServings.h"

#include "formats/ExtrasText.h"
#include "kitchen/AmountReader.h"
#include "kitchen/TextChars.h"
#include "model/CodePage1251.h"
#include "kitchen/RecipeFacts.h"
#include "model/Recipe.h"

#include <vector>

namespace {

const char16_t* const kLabels[] = {
    u"Количество порций", u"Число порций", u"Порций", u"Порции", u"Выход", u"Servings", u"Serves", u"Yield",
    u"Yields", u"Makes",
};

// The first letters of the labels, either case.
constexpr QStringView kInitials = u"кчпвsym";

const std::vector<QString>& FoldedLabels()
{
    static const std::vector<QString> labels = [] {
        std::vector<QString> folded;
        for (const char16_t* label : kLabels) {
            QString l = QString::fromUtf16(label);
            for (QChar& c : l)
                c = TextChars::Fold(c);
            Q_ASSERT(TextChars::Contains(kInitials, l.front().unicode()));
            folded.push_back(l);
        }
        return folded;
    }();
    return labels;
}

// The value after a label and its colon (or dash; "Serves 4" needs none).
bool LabelValue(QStringView line, QStringView* value)
{
    // Most lines start with no label's letter.
    if (line.isEmpty() || !TextChars::Contains(kInitials, TextChars::Fold(line.front()).unicode()))
        return false;
    for (const QString& l : FoldedLabels()) {
        if (!TextChars::StartsWithFolded(line, l))
            continue;
        QStringView rest = line.mid(l.size());
        if (!rest.isEmpty() && rest.front().isLetter())
            continue;
        rest = rest.trimmed();
        if (rest.startsWith(u':') || rest.startsWith(u'-') || rest.startsWith(QChar(0x2014))
            || rest.startsWith(QChar(0x2013)))
            rest = rest.mid(1).trimmed();
        *value = rest;
        return true;
    }
    return false;
}

} // namespace

RecipeServings RecipeServings::Of(const Recipe& recipe)
{
    // The recipe's own servings come first; a notes line is what an older
    // import left where there were none.
    if (const RcpRecipeExtras* extras = recipe.GetExtras(); extras && extras->m_dServings > 0) {
        RecipeServings servings;
        servings.amount = extras->m_dServings;
        servings.text = RecipeFacts::ServingsText(*extras);
        return servings;
    }
    const RcpText& notes = recipe.m_strNotes;
    if (notes.IsWide())
        return FromNotes(QStringView(notes.Wide(), notes.size()));
    // Notes in the code page are decoded only when a line starts with a
    // label's letter: most start with none.
    const char* const bytes = notes.Data();
    bool lineStart = true;
    for (qsizetype i = 0; i < notes.Bytes(); ++i) {
        // The code page has its line breaks where ASCII has them.
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            lineStart = true;
            continue;
        }
        if (!lineStart)
            continue;
        const QChar c(CodePage1251::ToUnicode(static_cast<unsigned char>(bytes[i])));
        if (c.isSpace())
            continue;
        if (TextChars::Contains(kInitials, TextChars::Fold(c).unicode()))
            return FromNotes(notes.ToString());
        lineStart = false;
    }
    return RecipeServings();
}

RecipeServings RecipeServings::FromNotes(QStringView notes)
{
    RecipeServings servings;
    qsizetype start = 0;
    while (start <= notes.size()) {
        qsizetype end = start;
        while (end < notes.size() && notes[end] != u'\n' && notes[end] != u'\r')
            ++end;
        QStringView value;
        if (LabelValue(notes.mid(start, end - start).trimmed(), &value) && !value.isEmpty()) {
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (!AmountReader::IsNumberChar(value[i]))
                    continue;
                const AmountReader::Result amount = AmountReader::At(value, i);
                if (amount && amount.amount.min > 0) {
                    servings.amount = amount.amount.min;
                    servings.text = value.toString();
                    return servings;
                }
                while (i + 1 < value.size() && value[i + 1].isLetterOrNumber())
                    ++i;
            }
        }
        start = end + 1;
    }
    return servings;
}
