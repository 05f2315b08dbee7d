#pragma once

#include "commands/CommandTarget.h"
#include "kitchen/ShoppingMerge.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPrinter;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ShoppingList;

// The shopping list as a pane of the main window: the recipes on it, each
// with its servings (or the factor of a recipe without them) and a button
// that takes it off, and below them the merged items by department, each
// with its total and a check box for what is bought. A merged line's
// tooltip names the recipes and lines it came from. The list can be
// printed, copied as text and saved as UTF-8 text or Markdown check boxes
// (its buttons wait for a recipe on it), and cleared after a question;
// Undo and Redo (Ctrl+Z, Ctrl+Y) take back its changes while it has the
// focus.
class CShoppingPane : public QWidget, public CommandTarget
{
    Q_OBJECT

public:
    explicit CShoppingPane(ShoppingList& list, QWidget* parent = nullptr);

    // The list as text and as Markdown, as it is shown.
    QString ListText() const;
    QString ListMarkdown() const;

    void OnPrint();
    // Prints on a printer that is set up already.
    void Print(QPrinter& printer) const;
    void OnCopy();
    void OnSaveAsText();
    void OnSaveAsMarkdown();
    // Empties the list once the user says yes; Undo brings it back.
    void OnClear();

    // Shows the list as it stands now.
    void Refresh();
    // The units the recipe panes chose, or the glass, may have changed: the
    // items are shown again in them.
    void OnSettingsChanged();

private:
    void RebuildRecipes();
    void UpdateRecipes();
    void RebuildItems();
    // The merged items in the units the recipe panes last chose.
    std::vector<ShoppingMerge::Group> Merged() const;
    void SaveAs(const QString& caption, const QString& filter, const QString& suffix, const QString& text);

    ShoppingList& m_list;
    QTreeWidget* m_pRecipes;
    QTreeWidget* m_pItems;
    QLabel* m_pEmpty;
    std::vector<QPushButton*> m_buttons; // all of them act on the list's contents
    bool m_bFilling = false;
    bool m_bShownMetric = false;
    int m_nShownGlass = 0;
    // What the recipe rows were made for: rebuilt only when this changes,
    // so a servings box keeps its focus while it is changed.
    QStringList m_shownRecipes;
};
