#pragma once

#include "settings/AppSettings.h"
#include "options/PropertyPage.h"
#include "recipeview/RecipeRendering.h"

#include <array>

class QComboBox;
class QPushButton;
class QRadioButton;
class QTextEdit;

// The second page of the Options sheet: the fonts of the four recipe sections
// and the recipe pane's background, shown on a preview of the four section
// names formatted as the recipe pane formats a recipe, and the glass (200 or
// 250 ml) a recipe's "стакан" is converted with. Works on copies of the
// settings until applied.
class CRecipePropPage : public CPropertyPage
{
    Q_OBJECT
public:
    using Section = RecipeRendering::Section;

    CRecipePropPage(AppSettings& settings, std::function<void()> updateAllViews);

    bool OnApply() override;

    const RcpFont& GetFontCopy(Section section) const { return m_fonts[section]; }
    COLORREF GetBackgroundCopy() const { return m_crBackground; }
    bool GetDefaultBackgroundCopy() const { return m_bDefaultBackground; }
    // Null until the page is first shown.
    QTextEdit* GetPreview() const { return m_pPreview; }

    // The preview's text and where the four sections lie in it.
    static RecipeRendering PreviewRendering();

protected:
    void OnInitDialog() override;

private:
    void OnSectionFont(Section section);
    void OnBackgroundColor();
    void OnDefaultBackground();
    void OnChosenBackground();
    void SetPreviewBackground(bool bDefault, COLORREF color);
    void FormatPreview();

    std::array<RcpFont*, RecipeRendering::SectionCount> m_pFonts;
    std::array<RcpFont, RecipeRendering::SectionCount> m_fonts;
    std::array<LOGFONT, RecipeRendering::SectionCount> m_lfDialog;  // where each font dialog starts
    COLORREF* m_pBackColor;
    bool* m_pDefaultBack;
    COLORREF m_crBackground;
    bool m_bDefaultBackground;
    int* m_pGlassMillilitres;
    int m_nGlassMillilitres;

    QTextEdit* m_pPreview = nullptr;
    QRadioButton* m_pDefaultRadio = nullptr;
    QRadioButton* m_pChosenRadio = nullptr;
    QPushButton* m_pColorButton = nullptr;
    QComboBox* m_pGlass = nullptr;
};
