/*
 * Cuts a recipe's method into steps in two passes over its lines, the first to find out how the
 * text is divided and the second to collect the steps.
 */
#include "kitchen/MethodSteps.h"

#include "kitchen/ScaledRecipe.h"
#include "kitchen/TextChars.h"

bool MethodSteps::IsNumbered(QStringView line)
{
    line = line.trimmed();
    // "Шаг 3" and "Step 3: bake" count, "step 3rd" does not. Once the word and a space are found,
    // the answer is final and the plain number test below is not tried.
    for (const QStringView word : {QStringView(u"шаг"), QStringView(u"step")}) {
        if (line.size() > word.size() && line.left(word.size()).compare(word, Qt::CaseInsensitive) == 0
            && TextChars::IsSpace(line[word.size()])) {
            line = line.mid(word.size()).trimmed();
            qsizetype digits = 0;
            while (digits < line.size() && line[digits].unicode() >= u'0' && line[digits].unicode() <= u'9')
                ++digits;
            return digits > 0 && (digits == line.size() || !TextChars::IsLetterOrNumber(line[digits]));
        }
    }
    qsizetype digits = 0;
    while (digits < line.size() && digits < 4 && line[digits].unicode() >= u'0' && line[digits].unicode() <= u'9')
        ++digits;
    // Counting stops at four digits, so "1000." is not a step number; neither is a bare "12"
    // without a mark.
    if (digits == 0 || digits == 4 || digits >= line.size())
        return false;
    // "1." and "2)" before a space or the end; "1.5 кг" is an amount.
    const QChar mark = line[digits];
    if (mark != u'.' && mark != u')')
        return false;
    return digits + 1 == line.size() || TextChars::IsSpace(line[digits + 1]);
}

QStringList MethodSteps::Split(QStringView method)
{
    bool paragraphsByEmptyLines = false;
    bool sawText = false;
    bool emptyAfterText = false;
    int numbered = 0;
    ScaledRecipe::ForEachLine(method, [&](QStringView line, QStringView) {
        if (line.trimmed().isEmpty()) {
            // An empty line counts only between two texts, so blank lines at the start or end do
            // not switch on paragraphs.
            emptyAfterText = sawText;
        } else {
            paragraphsByEmptyLines = paragraphsByEmptyLines || emptyAfterText;
            sawText = true;
            numbered += IsNumbered(line) ? 1 : 0;
        }
    });
    // Numbered steps hold the lines up to the next number: their wrapped text.
    const bool joinLines = paragraphsByEmptyLines || numbered > 1;

    QStringList steps;
    QString step;
    const auto finish = [&] {
        step = step.trimmed();
        if (!step.isEmpty())
            steps.append(step);
        step.clear();
    };
    ScaledRecipe::ForEachLine(method, [&](QStringView line, QStringView) {
        const QStringView text = line.trimmed();
        if (text.isEmpty()) {
            finish();
            return;
        }
        // With joined lines, "1. Boil", "water", "2. Serve" become "1. Boil water" and "2. Serve";
        // otherwise each line is a step of its own.
        if (!joinLines || IsNumbered(text))
            finish();
        if (!step.isEmpty())
            step += u' ';
        step += text;
    });
    finish();
    return steps;
}
