#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// The lines of one recipe of another program's text export, gathered a line
// at a time for a reader that parses a recipe whole: the lines after the one
// that starts it, up to the one that ends it (the start of the next, an end
// line of the format's own, or the end of the text). Lines outside a recipe
// are passed over. Only one recipe's lines are held, at most kMaxLines of
// them; a longer recipe is cut there, and that is said when it is parsed.
class RecipeLines
{
public:
    static constexpr qsizetype kMaxLines = 20000;

    // A line (from 1), what went wrong there, and whether a recipe was lost with it.
    using ProblemHook = std::function<void(qint64 line, const QString& why, bool lost)>;
    // A whole recipe's lines, and the line that started it.
    using ParseHook = std::function<void(const std::vector<QString>& lines, qint64 start)>;

    // What a line is to the recipes: the start of one, the end of one, or
    // one of its lines.
    enum class Mark { inside, start, end };

    RecipeLines(ParseHook parse, ProblemHook problem);

    void Add(QStringView line, Mark mark);
    // Parses the recipe gathered, if one was started.
    void Finish();

private:
    ParseHook m_parseHook;
    ProblemHook m_problemHook;
    qint64 m_nLine = 0;
    qint64 m_nStart = 0;
    bool m_bInRecipe = false;
    bool m_bCut = false;
    std::vector<QString> m_lines;
};
