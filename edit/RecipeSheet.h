#pragma once

#include "edit/IngredientPage.h"
#include "edit/MethodPage.h"
#include "edit/NamePage.h"
#include "edit/NotePage.h"
#include "edit/PhotoPage.h"
#include "model/RcpExtras.h"

#include <QDialog>

class QDialogButtonBox;
class QTabWidget;

// The modal sheet in which a recipe is entered or changed: five pages (name
// with the servings, times and source; ingredients; method; notes with the
// tags and the rating; pictures), OK and Cancel. The caller sets the pages'
// members, runs the sheet and, after IDOK, reads them back; a page that was
// never opened keeps what the caller set.
class CRecipeSheet : public QDialog {
    Q_OBJECT
public:
    // captionStringId: "Новый рецепт" or "Изменить рецепт" from the string table.
    explicit CRecipeSheet(int captionStringId, QWidget* parent = nullptr);
    ~CRecipeSheet() override;

    // Runs the sheet; IDOK or IDCANCEL.
    int DoModal();

    QTabWidget* TabWidget() const { return m_pTabs; }
    // Where the text fields' "Вставить ссылку на рецепт..." finds recipes.
    void SetLinkCandidates(const CRecipeEdit::LinkCandidates& candidates);
    // What the tags field offers as one types.
    void SetTagCandidates(const QStringList& tags);

    // The pictures, tags, servings, source and times onto the pages' members,
    // and back (after IDOK, what was confirmed).
    void SetExtras(const RcpRecipeExtras* extras);
    RcpRecipeExtras GetExtras() const;

    CNamePage m_pageName;
    CIngredientPage m_pageIngredients;
    CMethodPage m_pageMethod;
    CNotePage m_pageNote;
    CPhotoPage m_pagePhoto;

private:
    void OnOK();

    QTabWidget* m_pTabs;
    QDialogButtonBox* m_pButtons;
};
