#pragma once

#include "app/AppSettings.h"
#include "app/CommandTarget.h"
#include "app/View.h"

#include <QTextEdit>

#include <utility>

// The right-hand pane of a child frame: the document's current recipe as
// formatted, read-only text on the recipe-pane background. The text can be
// selected and copied but never changed. A narrow strip at the left edge
// selects whole lines: a click takes the line beside it, a drag more lines,
// a double click the paragraph.
class CRecipeView : public QTextEdit, public CView, public CommandTarget
{
    Q_OBJECT

public:
    explicit CRecipeView(QWidget* parent = nullptr);
    ~CRecipeView() override;

    // Renders from scratch: background, the document's m_pCurRecipe (none
    // gives an empty pane) with its section formats, caret at the start and
    // the view at the top. The sender is ignored.
    void OnUpdate(CView* pSender) override;

    // Print margins in twips, copied from the settings when the pane was made.
    const RECT& GetPageMargins() const { return m_rectMargin; }
    void SetPageMargins(const RECT& margins) { m_rectMargin = margins; }

    static constexpr qint32 kPaperWidth = 12240;  // twips, 8.5 inches
    static constexpr qint32 kPaperHeight = 15840; // twips, 11 inches

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void ApplyBackground();
    // The displayed line at a height in the view, as positions from its
    // first character up to the next line's first.
    std::pair<int, int> LineAt(int y) const;
    void SelectFromBar(QEvent* event);

    // These point into the application's settings, so a changed setting
    // shows at the next rendering of every pane.
    const CHARFORMAT* m_pNameFont;
    const CHARFORMAT* m_pIngredientsFont;
    const CHARFORMAT* m_pMethodFont;
    const CHARFORMAT* m_pNoteFont;

    RECT m_rectMargin;

    QWidget* m_pSelectionBar;
    std::pair<int, int> m_barAnchor{0, 0}; // the line a drag in the strip started on
};
