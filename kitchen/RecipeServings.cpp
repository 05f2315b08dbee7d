#include "kitchen/RecipeServings.h"

#include "formats/ExtrasText.h"
#include "kitchen/AmountReader.h"
#include "model/Recipe.h"

namespace {

const char16_t* const kLabels[] = {
    u"Количество порций", u"Число порций", u"Порций", u"Порции", u"Выход", u"Servings", u"Serves", u"Yield",
    u"Yields", u"Makes",
};

// The value after a label and its colon (or dash; "Serves 4" needs none).
bool LabelValue(QStringView line, QStringView* value)
{
    for (const char16_t* label : kLabels) {
        const QStringView l(label);
        if (!line.startsWith(l, Qt::CaseInsensitive))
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
    // The record's own servings, else a notes line an import wrote before
    // the records had them.
    const RcpRecipeExtras* extras = recipe.GetExtras();
    if (extras && extras->m_dServings > 0) {
        RecipeServings servings;
        servings.amount = extras->m_dServings;
        servings.text = ExtrasText::Servings(extras->m_dServings, extras->m_strServingsUnit);
        return servings;
    }
    return FromNotes(recipe.m_strNotes.ToString());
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
