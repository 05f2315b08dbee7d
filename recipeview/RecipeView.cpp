#include "recipeview/RecipeView.h"

#include "commands/PaneMenu.h"
#include "document/CollectionModel.h"
#include "document/TarvelDoc.h"
#include "model/Recipe.h"
#include "model/RecipeLinks.h"
#include "recipeview/RecipeDocument.h"
#include "recipeview/RecipeLinkMarks.h"
#include "recipeview/RecipePrinting.h"
#include "recipeview/ServingsBar.h"
#include "recipeview/TextPositionMap.h"
#include "kitchen/RecipeServings.h"
#include "kitchen/ScaledRecipe.h"
#include "res/CommandIds.h"
#include "res/MenuTables.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

// Width in pixels of the strip at the left edge that selects whole lines.
static constexpr int kSelectionBarWidth = 8;

CRecipeView::CRecipeView(QWidget* parent)
    : QTextEdit(parent)
    , m_pageSetup(GetAppSettings().m_rectPageMargin)
    , m_pSelectionBar(new QWidget(this))
    , m_pServingsBar(new ServingsBar(this))
{
    AppSettings& settings = GetAppSettings();
    m_pNameFont = &settings.m_fontName.cf;
    m_pIngredientsFont = &settings.m_fontIngredients.cf;
    m_pMethodFont = &settings.m_fontMethod.cf;
    m_pNoteFont = &settings.m_fontNote.cf;

    // Read-only from the start, so there is no moment in which the user could
    // type into the pane; selecting and copying stay possible.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);

    // The strip lies beside the text on the pane's background.
    m_pSelectionBar->setObjectName(QStringLiteral("selectionBar"));
    m_pSelectionBar->setBackgroundRole(QPalette::Base);
    m_pSelectionBar->setAutoFillBackground(true);
    m_pSelectionBar->setCursor(Qt::ArrowCursor);
    m_pSelectionBar->installEventFilter(this);
    m_pServingsBar->hide();
    connect(m_pServingsBar, &ServingsBar::Changed, this, [this] { OnUpdate(nullptr); });
    PlaceBars();
    BindCommands();
}

void CRecipeView::BindCommands()
{
    OnCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    OnUpdateCommand(ID_EDIT_COPY, [this](CCmdUI& ui) { ui.Enable(textCursor().hasSelection()); });
    OnCommand(ID_SELECT_ALL, [this] { OnSelectAll(); });
    OnCommand(ID_COPY_RECIPE_TEXT, [this] { OnCopyRecipeText(); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    OnCommand(ID_PAGE_SETUP, [this] { OnPageSetup(); });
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
    if (const std::optional<QColor> back = RecipePaneBackground(GetAppSettings()))
        palette.setColor(QPalette::Base, *back);
    // The selection shows only while the pane has the keyboard focus, and the
    // section colours stay as they are when it does not.
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, Qt::NoBrush);
    setPalette(palette);
}

void CRecipeView::PlaceBars()
{
    const int top = m_pServingsBar->isHidden() ? 0 : m_pServingsBar->sizeHint().height();
    setViewportMargins(kSelectionBarWidth, top, 0, 0);
    const QRect frame = contentsRect();
    m_pServingsBar->setGeometry(frame.left(), frame.top(), frame.width(), top);
}

void CRecipeView::OnUpdate(CView* /*pSender*/)
{
    ApplyBackground();

    const CTarvelDoc* doc = GetDocument();
    const Recipe* recipe = doc ? doc->m_pCurRecipe : nullptr;
    if (recipe != m_pScaledRecipe) {
        m_pScaledRecipe = recipe;
        m_pServingsBar->Reset(recipe ? RecipeServings::Of(*recipe) : RecipeServings());
    }
    if (m_pServingsBar->isHidden() == (recipe != nullptr)) {
        m_pServingsBar->setVisible(recipe != nullptr);
        PlaceBars();
    }
    // Without a recipe the pane is emptied and nothing is formatted.
    const ScaleOptions scale = m_pServingsBar->Options();
    ScaledRecipe::LinkFollower follow;
    if (recipe && m_pServingsBar->ExpandsLinks()) {
        const CollectionFolder& root = GetDocument()->GetModel()->Edit().Root();
        // Each target looked up once, however many lines name it.
        follow = [&root, found = std::make_shared<QHash<QString, const Recipe*>>()](const QString& target) {
            const auto known = found->constFind(target);
            if (known != found->constEnd())
                return *known;
            const Recipe* recipe = RecipeLinks::Resolve(root, target);
            found->insert(target, recipe);
            return recipe;
        };
    }
    RecipeRendering rendering = recipe ? RecipeRendering::Build(*recipe, scale, follow) : RecipeRendering();
    if (recipe && scale.IsIdentity() && !follow)
        rendering.m_unsure = ScaledRecipe::UnsureLines(recipe->m_strIngredients.ToString());
    FillRecipeDocument(*document(), rendering,
                       {m_pNameFont, m_pIngredientsFont, m_pMethodFont, m_pNoteFont});
    // Lines the reader could not make out stay as written; the tooltip says which.
    viewport()->setToolTip(rendering.m_unsure.isEmpty()
                               ? QString()
                               : QStringLiteral("? Не разобраны строки:\n") + rendering.m_unsure.join(u'\n'));
    if (recipe) {
        CTarvelDoc* own = GetDocument();
        const LinkFinder ownCollection = [own](const QString& target) {
            return RecipeLinks::Resolve(own->GetModel()->Edit().Root(), target) != nullptr;
        };
        MarkRecipeLinks(*document(), m_linkFinder ? m_linkFinder : ownCollection);
    }

    setTextCursor(QTextCursor(document()));
    m_barAnchor = {0, 0};
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

bool CRecipeView::viewportEvent(QEvent* event)
{
    // The strip runs beside the text area, never over a scroll bar.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        const QRect text = viewport()->geometry();
        m_pSelectionBar->setGeometry(text.left() - kSelectionBarWidth, text.top(), kSelectionBarWidth, text.height());
        const QRect frame = contentsRect();
        m_pServingsBar->setGeometry(frame.left(), frame.top(), frame.width(), text.top() - frame.top());
    }
    return QTextEdit::viewportEvent(event);
}

std::pair<int, int> CRecipeView::LineAt(int y) const
{
    const int pos = cursorForPosition(QPoint(0, y)).position();
    const QTextBlock block = document()->findBlock(pos);
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(pos - block.position()) : QTextLine();
    if (!line.isValid())
        return {block.position(), block.position()};
    const int first = block.position() + line.textStart();
    int end = first + line.textLength();
    // The last line of a paragraph takes its paragraph break along.
    if (line.lineNumber() == layout->lineCount() - 1)
        end = qMin(block.position() + block.length(), document()->characterCount() - 1);
    return {first, end};
}

void CRecipeView::SelectFromBar(QEvent* event)
{
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const std::pair<int, int> line = LineAt(mouse->position().toPoint().y());
    QTextCursor cursor(document());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_barAnchor = line;
        cursor.setPosition(line.first);
        cursor.setPosition(line.second, QTextCursor::KeepAnchor);
        break;
    case QEvent::MouseMove:
        // Whole lines from the first one to the one under the pointer, either way.
        if (line.first >= m_barAnchor.first) {
            cursor.setPosition(m_barAnchor.first);
            cursor.setPosition(line.second, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(m_barAnchor.second);
            cursor.setPosition(line.first, QTextCursor::KeepAnchor);
        }
        break;
    default: { // a double click: the whole paragraph
        const QTextBlock block = document()->findBlock(line.first);
        m_barAnchor = {block.position(),
                       qMin(block.position() + block.length(), document()->characterCount() - 1)};
        cursor.setPosition(m_barAnchor.first);
        cursor.setPosition(m_barAnchor.second, QTextCursor::KeepAnchor);
        break;
    }
    }
    setTextCursor(cursor);
}

bool CRecipeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pSelectionBar)
        return QTextEdit::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // The selection shows only while the pane has the focus.
        setFocus(Qt::MouseFocusReason);
        SelectFromBar(event);
        return true;
    case QEvent::MouseMove:
        if (!(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
            return false;
        SelectFromBar(event);
        return true;
    default:
        return false;
    }
}

void CRecipeView::OnEditCopy()
{
    QTextCursor selection = textCursor();
    if (!selection.hasSelection())
        return;
    // Pasted elsewhere, whatever was selected comes out in the method's font.
    selection.mergeCharFormat(ToTextCharFormat(*m_pMethodFont));
    copy();
    OnUpdate(nullptr);
}

QMimeData* CRecipeView::createMimeDataFromSelection() const
{
    // The toolkit's plain text turns no-break spaces into spaces; the other
    // formats are taken over as they are.
    const std::unique_ptr<QMimeData> rich(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    if (rich) {
        for (const QString& format : rich->formats())
            data->setData(format, rich->data(format));
    }
    data->setText(TextPositionMap::PlainText(textCursor().selectedText()));
    return data;
}

void CRecipeView::OnSelectAll()
{
    selectAll();
}

void CRecipeView::OnCopyRecipeText()
{
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    setTextCursor(all);
    // Text without a format of its own takes the method's font from now on.
    document()->setDefaultFont(ToFont(*m_pMethodFont));
    if (all.hasSelection())
        copy();
    OnUpdate(nullptr);
}

RecipePrinting::Source CRecipeView::PrintSource()
{
    const CTarvelDoc* doc = GetDocument();
    return RecipePrinting::Source{this, document(), doc ? doc->GetTitle() : QString(), &m_pageSetup};
}

void CRecipeView::OnFilePrint()
{
    RecipePrinting::Print(PrintSource(), RecipePrinting::AskFirst);
}

void CRecipeView::OnFilePrintDirect()
{
    RecipePrinting::Print(PrintSource(), RecipePrinting::WithoutAsking);
}

void CRecipeView::OnFilePrintPreview()
{
    RecipePrinting::Preview(PrintSource());
}

void CRecipeView::OnPageSetup()
{
    RecipePrinting::RunPageSetup(PrintSource());
}

void CRecipeView::ShowContextMenu(const QPoint& globalPos)
{
    ShowPaneMenu(this, IDR_VIEW_MENU, globalPos);
}

void CRecipeView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // From the keyboard the menu opens just inside the pane's top-left corner.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : mapToGlobal(contentsRect().topLeft() + QPoint(5, 5));
    setFocus(Qt::PopupFocusReason);
    ShowContextMenu(at);
}

void CRecipeView::mousePressEvent(QMouseEvent* event)
{
    // The right button only opens the menu: the caret and the selection stay.
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void CRecipeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    // A click, not the end of a selection made by dragging.
    if (event->button() == Qt::LeftButton && !textCursor().hasSelection()) {
        const QString target = RecipeLinkTarget(anchorAt(event->position().toPoint()));
        if (!target.isEmpty())
            emit RecipeLinkActivated(target);
    }
}

void CRecipeView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // The link the caret stands in (the character after it, or at the
        // end of a link the one before).
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        QString target = RecipeLinkTarget(cursor.charFormat().anchorHref());
        if (target.isEmpty() && !cursor.atEnd()) {
            cursor.movePosition(QTextCursor::NextCharacter);
            target = RecipeLinkTarget(cursor.charFormat().anchorHref());
        }
        if (!target.isEmpty()) {
            emit RecipeLinkActivated(target);
            event->accept();
            return;
        }
    }
    if (event->matches(QKeySequence::Copy) || (key == Qt::Key_Insert && mods == Qt::ControlModifier)) {
        if (textCursor().hasSelection())
            OnEditCopy();
        event->accept();
        return;
    }
    if (key == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(), QPoint(), event->modifiers());
        contextMenuEvent(&menuEvent);
        return;
    }
    // Cut, paste and undo have nothing to act on in a read-only pane.
    const bool editKey = event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)
        || event->matches(QKeySequence::Undo) || (key == Qt::Key_Delete && mods == Qt::ShiftModifier)
        || (key == Qt::Key_Insert && mods == Qt::ShiftModifier)
        || (key == Qt::Key_Backspace && mods == Qt::AltModifier);
    if (editKey) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
