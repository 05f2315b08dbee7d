#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ImportBudget;
class QJsonObject;
class QJsonValue;

// One schema.org Recipe as a web page or a recipe program has it, its texts
// freed of HTML (entities decoded, tags dropped) and of extra spacing.
struct SchemaRecipe {
    qint64 line = 0;  // where the JSON-LD holding it starts, from 1
    QString name;
    QStringList ingredients;  // one line each
    // One paragraph per step; a section's name is a line of its own.
    QStringList method;
    QString description;  // its line breaks kept
    QString yield;
    QString prepTime;  // the times made readable: "1 ч 30 мин"
    QString cookTime;
    QString totalTime;
    QString author;
    QString url;
    QString basedOn;  // a work it was taken from, by name, when it gives no address
    QStringList categories;
    QStringList keywords;
    // Its pictures' addresses as the document gives them, the recipe's own
    // first: a web address, perhaps relative to the page, or a data: address.
    struct Image {
        QString address;
        QString caption;
    };
    std::vector<Image> images;
};

// Finds the recipes of JSON-LD documents and of the JSON-LD blocks of web
// pages: an object whose @type is Recipe (or holds it), wherever it stands
// (at the top, in an array, in @graph, under mainEntity or in an ItemList).
// Nothing below a recipe is looked for, and nothing deeper than kMaxDepth;
// the steps of a recipe are all taken, however deep its sections nest.
//
// With a budget, what a read builds is charged to it and its time checked
// as it goes (see ImportBudget): a read that would take more ends with
// std::bad_alloc, one past its time with ImportBudget::Stopped.
class SchemaRecipeReader
{
public:
    static constexpr int kMaxDepth = 64;

    using RecipeHook = std::function<void(SchemaRecipe&)>;
    // A line (from 1) and what went wrong there; lost tells whether a recipe
    // went with it, or only something that may not have held one.
    using ProblemHook = std::function<void(qint64 line, const QString& why, bool lost)>;

    SchemaRecipeReader(RecipeHook recipe, ProblemHook problem);

    void SetBudget(ImportBudget* budget) { m_pBudget = budget; }

    // A JSON-LD document whose text starts at firstLine.
    void ReadJson(const QByteArray& json, qint64 firstLine = 1);
    // A web page in UTF-8: each of its JSON-LD blocks; a broken one is
    // passed over and the others read.
    void ReadHtml(const QByteArray& html);

    // Whether @type names Recipe: "Recipe", "schema:Recipe", the full
    // address, alone or in an array.
    static bool IsRecipe(const QJsonObject& object);
    // An ISO 8601 duration ("PT1H30M") in words ("1 ч 30 мин"); other
    // text as it is.
    static QString Duration(const QString& text, ImportBudget* budget = nullptr);
    // The other way, for the export: "1 ч 30 мин" as "PT1H30M"; empty for
    // words Duration does not make.
    static QString IsoDuration(QStringView words);

private:
    void Walk(const QJsonValue& value, int depth);
    void Take(const QJsonObject& object);

    RecipeHook m_recipeHook;
    ProblemHook m_problemHook;
    ImportBudget* m_pBudget = nullptr;
    qint64 m_nLine = 1;
    qint64 m_nWalked = 0;
};
