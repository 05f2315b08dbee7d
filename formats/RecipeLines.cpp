/*
 * Gathers the lines passed to Add into one recipe at a time; a start mark first hands over the
 * recipe still open, so Finish has to follow the last line of the text too.
 */
#include "formats/RecipeLines.h"

#include <utility>

RecipeLines::RecipeLines(ParseHook parse, ProblemHook problem)
    : m_parseHook(std::move(parse)), m_problemHook(std::move(problem))
{
}

void RecipeLines::Add(QStringView line, Mark mark)
{
    // Counted before any test, so m_nStart is a line number in the whole text.
    ++m_nLine;
    if (mark == Mark::start) {
        Finish();
        m_bInRecipe = true;
        m_nStart = m_nLine;
        return;
    }
    if (!m_bInRecipe)
        return;
    if (mark == Mark::end) {
        Finish();
        return;
    }
    if (qsizetype(m_lines.size()) >= kMaxLines) {
        m_bCut = true;
        return;
    }
    m_lines.emplace_back(line.toString());
}

void RecipeLines::Finish()
{
    if (m_bInRecipe) {
        if (m_bCut)
            m_problemHook(m_nStart, QStringLiteral("recipe longer than %1 lines; the rest is passed over").arg(kMaxLines),
                          false);
        m_parseHook(m_lines, m_nStart);
    }
    m_bInRecipe = false;
    m_bCut = false;
    m_lines.clear();
}
