#include "recipeview/RecipeView.h"

#include "app/TarvelDoc.h"
#include "model/Recipe.h"
#include "recipeview/RecipeDocument.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

CRecipeView::CRecipeView(QWidget* parent)
    : QTextEdit(parent)
{
    AppSettings& settings = GetAppSettings();
    m_pNameFont = &settings.m_fontName.cf;
    m_pIngredientsFont = &settings.m_fontIngredients.cf;
    m_pMethodFont = &settings.m_fontMethod.cf;
    m_pNoteFont = &settings.m_fontNote.cf;
    m_pBackColor = &settings.m_crBackground;
    m_pDefaultBack = &settings.m_bDefaultBackground;
    m_rectMargin = settings.m_rectPageMargin;

    // Read-only from the start, so there is no moment in which the user could
    // type into the pane; selecting and copying stay possible.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
}

CRecipeView::~CRecipeView()
{
    if (CTarvelDoc* doc = GetDocument())
        doc->RemoveView(this);
}

void CRecipeView::ApplyBackground()
{
    // Roles left unset follow the system palette; that is how the default
    // background follows the system's window colour, even after a theme change.
    QPalette palette;
    if (!*m_pDefaultBack)
        palette.setColor(QPalette::Base, ColorFromRef(*m_pBackColor));
    // The selection shows only while the pane has the keyboard focus, and the
    // section colours stay as they are when it does not.
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, Qt::NoBrush);
    setPalette(palette);
}

void CRecipeView::OnUpdate(CView* /*pSender*/)
{
    ApplyBackground();

    const CTarvelDoc* doc = GetDocument();
    const Recipe* recipe = doc ? doc->m_pCurRecipe : nullptr;
    // Without a recipe the pane is emptied and nothing is formatted.
    const RecipeRendering rendering = recipe ? RecipeRendering::Build(*recipe) : RecipeRendering();
    FillRecipeDocument(*document(), rendering,
                       {m_pNameFont, m_pIngredientsFont, m_pMethodFont, m_pNoteFont});

    setTextCursor(QTextCursor(document()));
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}
