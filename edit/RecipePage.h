#pragma once

#include "settings/AppSettings.h"
#include "edit/RecipeEdit.h"

#include <QString>
#include <QWidget>

// One page of the recipe sheet: a text field shown in one recipe section's
// font. The page's data moves into its controls the first time the page is
// shown, and back out when the sheet is confirmed.
class CRecipePage : public QWidget {
    Q_OBJECT
public:
    // Whether the page has been shown, so that its controls hold its data.
    bool IsInitialized() const { return m_bInitialized; }

    // Moves the data between the members and the controls: out of the controls
    // into the members when bSaveAndValidate is set, else the other way.
    virtual void DoDataExchange(bool bSaveAndValidate);

    CRecipeEdit m_edit;
    QString m_strText; // "\r\n" line breaks

protected:
    // caption: the page's tab text; font: the section font in the settings.
    CRecipePage(const QString& strCaption, RcpFont AppSettings::*pFont, QWidget* parent);

    // Fills the controls from the members and sets the field's section font.
    virtual void OnInitDialog();
    void showEvent(QShowEvent* event) override;

    // Size of nX by nY dialog units in this page's font (a unit is a quarter
    // of the average character width, an eighth of the character height).
    QSize DialogUnits(int nX, int nY) const;

private:
    RcpFont AppSettings::*m_pFont;
    bool m_bInitialized = false;
};
