#pragma once

#include "storage/CollectionSink.h"

#include <QString>
#include <vector>

// Finds the code page a Meal-Master export takes by default: cp1251 when
// every text it would write (the recipes' and the names of the books and
// chapters holding a recipe) has its characters there, else UTF-8. Stops the
// read at the first text that does not fit.
class MealMasterEncodingCheck : public CollectionSink
{
public:
    void BeginBook(const RcpBook& book, int depth) override;
    void AddRecipe(const Recipe& recipe) override;
    void EndBook() override;

    QString Encoding() const;

private:
    // For each open book, whether its name and those around it fit.
    std::vector<bool> m_namesFit;
    bool m_bFits = true;
};
