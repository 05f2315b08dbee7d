#pragma once

#include "storage/CollectionSink.h"

#include <QStringList>

#include <functional>

// Hands each recipe of a collection, as it is read or sent, to a callback
// with its path: the names of its book and chapters, then its own. A
// recipe's path as one text is the names joined by "/":
// "Супы/Горячие/Борщ".
class RecipeWalk : public CollectionSink
{
public:
    using Visit = std::function<void(const QStringList& path, const Recipe& recipe)>;

    explicit RecipeWalk(Visit visit) : m_visit(std::move(visit)) {}

    void BeginBook(const RcpBook& book, int depth) override;
    void AddRecipe(const Recipe& recipe) override;
    void EndBook() override;

    static QString PathText(const QStringList& path) { return path.join(QLatin1Char('/')); }

private:
    Visit m_visit;
    QStringList m_path; // the open books, then the recipe's name while it is visited
};
