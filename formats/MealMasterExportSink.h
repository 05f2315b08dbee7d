#pragma once

#include "storage/CollectionSink.h"

#include <QString>
#include <QStringList>

class CodePage;
class ExportBuffer;

// Lays out a collection as Meal-Master text in a code page as its records
// come, in the tree's order, each recipe's categories the names of the books
// and chapters holding it.
class MealMasterExportSink : public CollectionSink
{
public:
    MealMasterExportSink(ExportBuffer& out, const CodePage& page);

    void BeginBook(const RcpBook& book, int depth) override;
    void AddRecipe(const Recipe& recipe) override;
    void EndBook() override;

private:
    ExportBuffer& m_out;
    const CodePage& m_page;
    // The names of the open books, outermost first, and the categories line
    // they make, put together at the first recipe of a book.
    QStringList m_path;
    QString m_strCategories;
    bool m_bCategoriesKnown = false;
    QString m_strScratch;
};
