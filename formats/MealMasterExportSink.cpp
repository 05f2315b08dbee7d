/*
 * Keeps a stack of open book names and lays out each recipe as it comes, under the categories line
 * they make.
 */
#include "formats/MealMasterExportSink.h"

#include "formats/ExportBuffer.h"
#include "formats/MealMasterExport.h"

MealMasterExportSink::MealMasterExportSink(ExportBuffer& out, const CodePage& page) : m_out(out), m_page(page)
{
}

void MealMasterExportSink::BeginBook(const RcpBook& book, int)
{
    m_path.append(book.m_strName);
    m_bCategoriesKnown = false;
}

void MealMasterExportSink::AddRecipe(const Recipe& recipe)
{
    if (!m_bCategoriesKnown) {
        m_strCategories = MealMasterCategories(m_path);
        m_bCategoriesKnown = true;
    }
    AppendRecipeMealMaster(m_out, recipe, m_strCategories, m_page, m_strScratch);
    m_out.CountRecipe();
}

void MealMasterExportSink::EndBook()
{
    m_path.removeLast();
    // After chapter B inside book A closes, the line may still read "A, B", while A's next recipe
    // needs "A".
    m_bCategoriesKnown = false;
}
