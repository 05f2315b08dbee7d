#include "recipeview/RecipeView.h"

#include "commands/PaneMenu.h"
#include "document/CollectionModel.h"
#include "document/TarvelDoc.h"
#include "model/Recipe.h"
#include "model/RecipeLinks.h"
#include "recipeview/RecipeDocument.h"
#include "recipeview/RecipeLinkMarks.h"
#include "recipeview/RecipePictures.h"
#include "recipeview/RecipePrinting.h"
#include "recipeview/ServingsBar.h"
#include "recipeview/TextPositionMap.h"
#include "kitchen/RecipeServings.h"
#include "kitchen/ScaledRecipe.h"
#include "res/CommandIds.h"
#include "res/MenuTables.h"
#include "history/ChangeExtrasStep.h"
#include "model/CollectionEdit.h"
#include "settings/AppSettings.h"
#include "ui/FileDialogSetup.h"
#include "ui/MessageBox.h"
#include "ui/PictureMime.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHash>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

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
    // Pictures may be dropped on the pane; its text never takes a drop.
    setAcceptDrops(true);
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
    // A burst of changes (a paste, an import, an undo of many rows) shows the
    // text once, after the last of them.
    m_linkCheck.setSingleShot(true);
    m_linkCheck.setInterval(0);
    connect(&m_linkCheck, &QTimer::timeout, this, &CRecipeView::ShowLinksAgain);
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
    for (int id : {int(ID_EDIT_PASTE), int(ID_PASTE_PICTURE)}) {
        OnCommand(id, [this] { OnPastePicture(); });
        OnUpdateCommand(id, [this](CCmdUI& ui) {
            ui.Enable(CanTakePictures(QApplication::clipboard()->mimeData(), true));
        });
    }
    OnCommand(ID_ADD_PICTURE, [this] { OnAddPicture(); });
    OnUpdateCommand(ID_ADD_PICTURE, [this](CCmdUI& ui) {
        const CTarvelDoc* doc = GetDocument();
        ui.Enable(doc && doc->m_pCurRecipe && !doc->IsHeld());
    });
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
    // The strip takes as many lines as the pane's width leaves it.
    const QRect frame = contentsRect();
    const int top = m_pServingsBar->isHidden() ? 0 : m_pServingsBar->heightForWidth(frame.width());
    if (viewportMargins().top() != top || viewportMargins().left() != kSelectionBarWidth)
        setViewportMargins(kSelectionBarWidth, top, 0, 0);
    m_pServingsBar->setGeometry(frame.left(), frame.top(), frame.width(), top);
}

void CRecipeView::OnUpdate(CView* /*pSender*/)
{
    Render();
    setTextCursor(QTextCursor(document()));
    m_barAnchor = {0, 0};
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void CRecipeView::Render()
{
    ApplyBackground();
    // What is rendered now takes in every change made so far.
    m_linkCheck.stop();
    m_bShowsLinks = false;
    m_bLinksBeyond = false;

    CTarvelDoc* doc = GetDocument();
    if (doc != m_pWatchedDoc) {
        disconnect(m_docChanges);
        m_pWatchedDoc = doc;
        // Every row inserted, removed, moved or renamed, and every sorting.
        if (doc)
            m_docChanges = connect(doc, &CTarvelDoc::RecordsChanged, this, [this] {
                if (m_bShowsLinks)
                    ScheduleLinkCheck();
            });
    }
    const Recipe* recipe = doc ? doc->m_pCurRecipe : nullptr;
    // A book shows only when it has something of its own to show.
    const RcpBook* book = !recipe && doc && doc->m_pCurBook && doc->m_pCurBook->GetExtras() ? doc->m_pCurBook : nullptr;
    if (recipe != m_pScaledRecipe) {
        m_pScaledRecipe = recipe;
        m_pServingsBar->Reset(recipe ? RecipeServings::Of(*recipe) : RecipeServings());
        // Servings or an amount: the strip's first group changes its width.
        m_pServingsBar->setVisible(recipe != nullptr);
        PlaceBars();
    } else if (m_pServingsBar->isHidden() == (recipe != nullptr)) {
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
    RecipeRendering rendering = recipe ? RecipeRendering::Build(*recipe, scale, follow)
                                : book ? RecipeRendering::BuildBook(*book)
                                       : RecipeRendering();
    if (recipe && scale.IsIdentity() && !follow)
        rendering.m_unsure = ScaledRecipe::UnsureLines(recipe->m_strIngredients.ToString());
    FillRecipeDocument(*document(), rendering,
                       {m_pNameFont, m_pIngredientsFont, m_pMethodFont, m_pNoteFont});
    const std::vector<RcpPicture>* pictures = recipe && recipe->GetExtras() ? &recipe->GetExtras()->m_pictures
                                              : book                        ? &book->GetExtras()->m_pictures
                                                                            : nullptr;
    // Decoded here, for the one recipe shown, and kept in the cache.
    if (pictures && RecipePictures::Add(*document(), *pictures, m_pNoteFont, TextRoom()))
        RecipePictures::Fit(*document(), TextRoom(), true, devicePixelRatioF());
    // Lines the reader could not make out stay as written; the tooltip says which.
    viewport()->setToolTip(rendering.m_unsure.isEmpty()
                               ? QString()
                               : QStringLiteral("? Не разобраны строки:\n") + rendering.m_unsure.join(u'\n'));
    const QStringList targets = recipe ? RecipeLinkTargets(*document()) : QStringList();
    if (!targets.isEmpty()) {
        m_bShowsLinks = true;
        // One walk over the own collection for all of them; the others are
        // asked only for what it does not find.
        const std::vector<RecipeNode*> own = RecipeLinks::Resolve(doc->GetModel()->Edit().Root(), targets);
        QHash<QString, bool> finds;
        for (int i = 0; i < targets.size(); ++i) {
            bool found = own[size_t(i)] != nullptr;
            if (!found) {
                m_bLinksBeyond = true;
                found = m_linkFinder && m_linkFinder(targets[i]);
            }
            finds.insert(targets[i], found);
        }
        MarkRecipeLinks(*document(), [&finds](const QString& target) { return finds.value(target); });
    }
}

void CRecipeView::ScheduleLinkCheck()
{
    if (!m_linkCheck.isActive())
        m_linkCheck.start();
}

void CRecipeView::OnOtherCollectionChanged()
{
    if (m_bLinksBeyond)
        ScheduleLinkCheck();
}

void CRecipeView::ShowLinksAgain()
{
    if (!GetDocument())
        return;
    const QTextCursor shown = textCursor();
    const int anchor = shown.anchor();
    const int position = shown.position();
    const int across = horizontalScrollBar()->value();
    const int down = verticalScrollBar()->value();
    Render();
    QTextDocument& text = *document();
    const int last = text.characterCount() - 1;
    QTextCursor cursor(&text);
    cursor.setPosition(qBound(0, anchor, last));
    cursor.setPosition(qBound(0, position, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(across);
    verticalScrollBar()->setValue(down);
}

bool CRecipeView::FindsRecipe(const QString& target)
{
    CTarvelDoc* doc = GetDocument();
    if (!doc)
        return false;
    if (RecipeLinks::Resolve(doc->GetModel()->Edit().Root(), target))
        return true;
    return m_linkFinder && m_linkFinder(target);
}

qreal CRecipeView::TextRoom() const
{
    return qMax<qreal>(1, viewport()->width() - 2 * document()->documentMargin());
}

void CRecipeView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        PlaceBars();
    // The pictures keep to their share of the pane's width.
    if (RecipePictures::HasPictures(*document()))
        RecipePictures::Fit(*document(), TextRoom(), true, devicePixelRatioF());
}

bool CRecipeView::CanTakePictures(const QMimeData* data, bool byFormatsOnly) const
{
    const CTarvelDoc* doc = GetDocument();
    return data && doc && doc->m_pCurRecipe && !doc->IsHeld() && PictureMime::MayHold(*data, byFormatsOnly);
}

bool CRecipeView::AddPictures(const QMimeData& data)
{
    CTarvelDoc* doc = GetDocument();
    RecipeNode* recipe = doc ? doc->m_pCurRecipe : nullptr;
    if (!recipe || !PictureMime::MayHold(data))
        return false;
    QStringList errors;
    std::vector<RcpPicture> added = PictureMime::Read(data, GetAppSettings().m_bShrinkPictures, &errors);
    if (!errors.isEmpty())
        AfxMessageBox(QStringLiteral("Not every file was added:\n") + errors.join(u'\n'), MB_OK | MB_ICONEXCLAMATION,
                      window());
    // The message may have let the recipe go.
    if (added.empty() || !GetDocument() || doc->m_pCurRecipe != recipe)
        return false;
    RcpRecipeExtras extras = recipe->GetExtras() ? *recipe->GetExtras() : RcpRecipeExtras();
    for (RcpPicture& picture : added)
        extras.m_pictures.push_back(std::move(picture));
    if (!doc->PushStep(std::make_unique<ChangeExtrasStep>(doc->GetModel()->Edit(), recipe, extras)))
        return false;
    doc->UpdateAllViews(nullptr);
    return true;
}

void CRecipeView::OnAddPicture()
{
    const CTarvelDoc* doc = GetDocument();
    if (!doc || !doc->m_pCurRecipe)
        return;
    const QStringList chosen =
        FileDialogSetup::ChoosePictures(window(), QStringLiteral("Добавить фото"), QStringLiteral("Фото"), true);
    if (chosen.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString& path : chosen)
        urls << QUrl::fromLocalFile(path);
    QMimeData files;
    files.setUrls(urls);
    AddPictures(files);
}

void CRecipeView::OnPastePicture()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !AddPictures(*data))
        QApplication::beep();
}

void CRecipeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (CanTakePictures(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CRecipeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (CanTakePictures(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CRecipeView::dropEvent(QDropEvent* event)
{
    if (!CanTakePictures(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const std::shared_ptr<QMimeData> data = PictureMime::CopyOfDrop(*event->mimeData());
    QMetaObject::invokeMethod(this, [this, data] { AddPictures(*data); }, Qt::QueuedConnection);
}

bool CRecipeView::FollowAnchor(const QString& anchor)
{
    const QString target = RecipeLinkTarget(anchor);
    if (!target.isEmpty()) {
        FollowLink(target);
        return true;
    }
    // A source's address opens in the browser; no other kind of address
    // is ever opened from a recipe.
    const QUrl url(anchor, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https")) {
        QDesktopServices::openUrl(url);
        return true;
    }
    return false;
}

void CRecipeView::FollowLink(const QString& target)
{
    // Looked up again: the collections may have changed since it was shown.
    if (FindsRecipe(target)) {
        emit RecipeLinkActivated(target);
        return;
    }
    // Shown in the status bar of the window the pane is in.
    QStatusTipEvent tip(QStringLiteral("The link %1 finds no recipe.").arg(RecipeLinks::LinkText(target)));
    QCoreApplication::sendEvent(this, &tip);
}

bool CRecipeView::FollowLinkAt(int position)
{
    // A link that finds nothing is no anchor; it is found in the text.
    const QString target = position >= 0 ? RecipeLinkAt(*document(), position) : QString();
    if (target.isEmpty())
        return false;
    FollowLink(target);
    return true;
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
    // A picture is no text: the plain text leaves it out.
    data->setText(TextPositionMap::PlainText(textCursor().selectedText()).remove(QChar::ObjectReplacementCharacter));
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
    if (event->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    const QPoint at = event->position().toPoint();
    if (!FollowAnchor(anchorAt(at))) {
        const QPoint inText(at.x() + horizontalScrollBar()->value(), at.y() + verticalScrollBar()->value());
        FollowLinkAt(document()->documentLayout()->hitTest(inText, Qt::ExactHit));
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
        bool followed = FollowAnchor(cursor.charFormat().anchorHref());
        if (!followed && !cursor.atEnd()) {
            cursor.movePosition(QTextCursor::NextCharacter);
            followed = FollowAnchor(cursor.charFormat().anchorHref());
        }
        if (!followed) {
            const int at = textCursor().position();
            followed = FollowLinkAt(at) || (at > 0 && FollowLinkAt(at - 1));
        }
        if (followed) {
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
    // A picture pasted goes to the recipe shown.
    if (event->matches(QKeySequence::Paste) || (key == Qt::Key_Insert && mods == Qt::ShiftModifier)) {
        if (CanTakePictures(QApplication::clipboard()->mimeData()))
            OnPastePicture();
        event->accept();
        return;
    }
    // Cut and undo have nothing to act on in a read-only pane.
    const bool editKey = event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Undo) || (key == Qt::Key_Delete && mods == Qt::ShiftModifier)
        || (key == Qt::Key_Backspace && mods == Qt::AltModifier);
    if (editKey) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
