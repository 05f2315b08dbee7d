#pragma once

#include "settings/AppSettings.h"
#include "options/PropertyPage.h"

class QTreeWidget;
class QTreeWidgetItem;

// The first page of the Options sheet: the font and colour of the tree
// labels, shown on a small sample tree of a book, two chapters and four
// recipes. Works on a copy of the label font until applied.
class CTreePropPage : public CPropertyPage
{
    Q_OBJECT
public:
    CTreePropPage(RcpFont& fontTreeLabel, std::function<void()> updateAllViews);

    bool OnApply() override;

    const RcpFont& GetFontCopy() const { return m_font; }
    // Null until the page is first shown.
    QTreeWidget* GetSampleTree() const { return m_pSample; }

protected:
    void OnInitDialog() override;

private:
    void FillSample();
    void OnLabelFont();
    void SetSampleFont();
    void SetSampleTextColor(COLORREF color);

    QTreeWidget* m_pSample = nullptr;
    RcpFont* m_pFont;
    RcpFont m_font;
    LOGFONT m_lfDialog;  // where the font dialog starts, and the sample's font
};
