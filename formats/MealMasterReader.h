#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

class CodePage;
class ImportBudget;
class QIODevice;

// One recipe as a Meal-Master file has it.
struct MealMasterRecipe {
    qint64 line = 0;  // the header line's number, from 1
    QString title;
    QStringList categories;
    QString yield;
    // One line per ingredient, continuation lines joined and spacing tidied;
    // a section title is a line of its own.
    QStringList ingredients;
    // One line per paragraph or section title.
    QStringList method;
    // The paragraphs after the directions from one that starts "Notes:", and
    // the rating of a last paragraph "Rating: N" (-2 to 2).
    QStringList notes;
    int rating = 0;
};

// Reads Meal-Master text a line at a time: a recipe starts at a header line
// ("MMMMM-----" or "----------" and some text, or text between dashes with
// the Title line right after it) and ends at a footer ("MMMMM", "-----"), at
// the next header or at the end; whatever stands between recipes is passed
// over. Lines end at LF, CR LF or a CR alone; a byte order mark before the
// first is dropped. Only one recipe's lines are held at a time, and of a
// line only its first kMaxLine bytes, so memory stays bounded however large
// the file or its lines are; with a budget, the lines held are charged to it
// and the time is checked as they come (see ImportBudget).
class MealMasterReader
{
public:
    static constexpr qsizetype kMaxLine = 64 * 1024;
    // A recipe that runs on longer than this has lost its footer.
    static constexpr qsizetype kMaxRecipeLines = 20000;

    using RecipeHook = std::function<void(MealMasterRecipe&)>;
    // A recipe that could not be read, or a line that was cut: the line
    // number and why.
    using ProblemHook = std::function<void(qint64, const QString&)>;

    MealMasterReader(const CodePage& page, RecipeHook recipe, ProblemHook problem);
    ~MealMasterReader();
    MealMasterReader(const MealMasterReader&) = delete;
    MealMasterReader& operator=(const MealMasterReader&) = delete;

    void SetBudget(ImportBudget* budget) { m_pBudget = budget; }

    // Reads the device to its end; false when reading failed.
    bool ReadAll(QIODevice& device);
    // Or a line at a time (without its line break), then Finish. cutBytes:
    // how many bytes of the line were left out.
    void AddLine(const char* data, qsizetype size, qint64 cutBytes = 0);
    void Finish();

    // The line's layout, exposed for the writer that must not produce lines
    // the reader takes for something else.
    static bool IsHeader(QStringView line);
    // A header whose text stands between dashes, as a section line's does,
    // which the line after it shows to be one: it is the Title line.
    static bool IsHeaderBeforeTitle(QStringView line, QStringView next);
    static bool IsFooter(QStringView line);
    static bool IsSection(QStringView line, QString* title = nullptr);
    static bool IsIngredientLine(QStringView line);
    // "Notes:" and what follows it on the line.
    static bool StartsNotes(QStringView line, QStringView* rest = nullptr);
    // "Rating: N", N from -2 to 2.
    static bool IsRatingLine(QStringView line, int* rating = nullptr);

private:
    void StartRecipe(qint64 line);
    // Keeps a line of the recipe being read (taking its text), if any.
    void KeepLine(QString& line);
    void EndRecipe(bool footerSeen);
    void Parse();
    void AddIngredientBlock(const QList<QStringView>& block);

    const CodePage& m_page;
    RecipeHook m_recipeHook;
    ProblemHook m_problemHook;
    ImportBudget* m_pBudget = nullptr;
    qint64 m_nHeld = 0;  // what the lines held are charged
    qint64 m_nLine = 0;
    bool m_bInRecipe = false;
    QString m_strBroken;  // why the recipe being read cannot be used
    // The recipe's lines after its header: the first m_nLines of m_lines,
    // whose strings are kept to be filled again.
    std::vector<QString> m_lines;
    qsizetype m_nLines = 0;
    QString m_line;  // the line being looked at
    // A line that may be a header or a section line, until the next one
    // tells, and its number.
    QString m_held;
    qint64 m_nHeldLine = 0;
    bool m_bHeld = false;
    MealMasterRecipe m_recipe;
};
