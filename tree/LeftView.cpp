#include "tree/LeftView.h"

#include "app/AppSettings.h"
#include "app/MessageBox.h"
#include "app/SettingsStore.h"
#include "app/TarvelDoc.h"
#include "app/WaitCursor.h"
#include "edit/RecipeSheet.h"
#include "res/CommandIds.h"
#include "res/Icons.h"
#include "res/StringTable.h"
#include "tree/LabelDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

constexpr int TVE_COLLAPSE = 1;
constexpr int TVE_EXPAND = 2;

// Character set number of Cyrillic fonts.
constexpr quint8 RUSSIAN_CHARSET = 204;

// The desktop has no stock system font with a character set, so it never
// counts as Cyrillic: with no tree font chosen yet, the built-in default
// becomes the setting at once.
bool SystemFontIsCyrillic()
{
    return false;
}

CHARFORMAT DefaultLabelFormat()
{
    CHARFORMAT cf;
    cf.dwMask = 0xF800001F;
    cf.dwEffects = 0;
    cf.yHeight = 200;
    cf.yOffset = 0;
    cf.crTextColor = 0;
    cf.bCharSet = RUSSIAN_CHARSET;
    cf.bPitchAndFamily = 0;
    cf.szFaceName = LoadString(IDS_DEFAULT_FONT_FACE);
    return cf;
}

// The records below a book or chapter, walked without recursion: chapters
// may nest deeper than the stack would allow.
template <class Visit>
void ForEachRecipeIn(const RcpBookNode* pBook, Visit visit)
{
    std::vector<const RcpBookNode*> stack{pBook};
    while (!stack.empty()) {
        const RcpBookNode* book = stack.back();
        stack.pop_back();
        for (const RcpBookNode* c = book->m_chapters.m_pHead; c; c = c->m_pNext)
            stack.push_back(c);
        for (const RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext)
            visit(r);
    }
}

} // namespace

CLeftView::CLeftView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    // A click on the label of the selected item edits it; a double-click is
    // left to the pane (recipes) and the tree (expanding).
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setItemDelegate(new CLabelDelegate(
        [this](const QModelIndex& index, const QString& text) {
            OnEndLabelEdit(itemFromIndex(index), text);
        },
        this));

    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* h) { OnItemExpanding(h, TVE_EXPAND); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* h) { OnItemExpanding(h, TVE_COLLAPSE); });
    connect(this, &QTreeWidget::itemSelectionChanged, this,
            [this] { OnSelChanged(GetSelectedItem()); });

    BindCommands();
}

CLeftView::~CLeftView()
{
    // The tree's own destruction reports selection changes and may end a
    // label edit; nobody listens any more, and clearing first drops an open
    // label editor without committing it to a pane half torn down.
    disconnect(this, nullptr, this, nullptr);
    clear();
    if (CTarvelDoc* doc = GetDocument())
        doc->RemoveView(this);
}

void CLeftView::BindCommands()
{
    OnCommand(ID_ADD_BOOK, [this] { OnAddBook(); });
    OnCommand(ID_ADD_CHAPTER, [this] { OnAddChapter(); });
    OnCommand(ID_ADD_RECIPE, [this] { OnAddRecipe(); });
    OnCommand(ID_MODIFY_RECIPE, [this] { OnModifyRecipe(); });
    OnCommand(ID_DELETE_RECIPE, [this] { OnDeleteItem(); });
    OnCommand(ID_MOVE_RECIPE_UP, [this] { OnMoveRecipeUp(); });
    OnCommand(ID_MOVE_RECIPE_DOWN, [this] { OnMoveRecipeDown(); });
    OnCommand(ID_SORT, [this] { OnSort(); });

    OnUpdateCommand(ID_ADD_CHAPTER, [this](CCmdUI& ui) { OnUpdateNeedSelection(ui); });
    OnUpdateCommand(ID_ADD_RECIPE, [this](CCmdUI& ui) { OnUpdateNeedSelection(ui); });
    OnUpdateCommand(ID_SORT, [this](CCmdUI& ui) { OnUpdateSort(ui); });
}

ItemKind CLeftView::GetItemKind(const QTreeWidgetItem* h)
{
    return h ? static_cast<ItemKind>(h->data(0, KindRole).toInt()) : ItemKind(0);
}

bool CLeftView::IsBookItem(const QTreeWidgetItem* h)
{
    return GetItemKind(h) == itemBook;
}

bool CLeftView::IsChapterItem(const QTreeWidgetItem* h)
{
    return GetItemKind(h) == itemChapter;
}

bool CLeftView::IsRecipeItem(const QTreeWidgetItem* h)
{
    return GetItemKind(h) == itemRecipe;
}

RcpBookNode* CLeftView::GetBookRecord(const QTreeWidgetItem* h)
{
    if (!IsBookItem(h) && !IsChapterItem(h))
        return nullptr;
    return static_cast<RcpBookNode*>(h->data(0, RecordRole).value<void*>());
}

RecipeNode* CLeftView::GetRecipeRecord(const QTreeWidgetItem* h)
{
    if (!IsRecipeItem(h))
        return nullptr;
    return static_cast<RecipeNode*>(h->data(0, RecordRole).value<void*>());
}

int CLeftView::GetItemImage(const QTreeWidgetItem* h)
{
    return h ? h->data(0, ImageRole).toInt() : -1;
}

int CLeftView::GetItemSelectedImage(const QTreeWidgetItem* h)
{
    return h ? h->data(0, SelectedImageRole).toInt() : -1;
}

bool CLeftView::IsInBranch(const QTreeWidgetItem* h, const QTreeWidgetItem* branch)
{
    for (; h; h = h->parent())
        if (h == branch)
            return true;
    return false;
}

QIcon CLeftView::ItemIcon(int image, int selectedImage)
{
    const int key = image * 256 + selectedImage;
    auto it = m_icons.constFind(key);
    if (it != m_icons.constEnd())
        return *it;
    const QList<QIcon>& images = TreeImageList();
    const QSize size = iconSize();
    QIcon icon;
    if (image >= 0 && image < images.size())
        icon.addPixmap(images.at(image).pixmap(size), QIcon::Normal);
    // Without a picture of its own the selected mode would be tinted.
    if (selectedImage >= 0 && selectedImage < images.size())
        icon.addPixmap(images.at(selectedImage).pixmap(size), QIcon::Selected);
    m_icons.insert(key, icon);
    return icon;
}

void CLeftView::SetItemImages(QTreeWidgetItem* h, int image, int selectedImage)
{
    if (!h)
        return;
    h->setData(0, ImageRole, image);
    h->setData(0, SelectedImageRole, selectedImage);
    h->setIcon(0, ItemIcon(image, selectedImage));
}

QTreeWidgetItem* CLeftView::NewItem(ItemKind kind, void* record, const QString& label, int image,
                                    int selectedImage)
{
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    item->setText(0, label);
    item->setData(0, KindRole, int(kind));
    item->setData(0, RecordRole, QVariant::fromValue(record));
    SetItemImages(item, image, selectedImage);
    return item;
}

QTreeWidgetItem* CLeftView::NewFolderItem(RcpBookNode* pBook, ItemKind kind)
{
    const int image = FolderImage(kind, false);
    return NewItem(kind, pBook, LabelFromName(pBook->m_strName), image, image);
}

QTreeWidgetItem* CLeftView::NewRecipeItem(RecipeNode* pRecipe)
{
    return NewItem(itemRecipe, pRecipe, LabelFromName(pRecipe->m_strName),
                   RecipeImage(pRecipe->m_nRating), RecipeSelectedImage(pRecipe->m_nRating));
}

QTreeWidgetItem* CLeftView::CopyItem(const QTreeWidgetItem* h, ItemKind kind)
{
    return NewItem(kind, h->data(0, RecordRole).value<void*>(), CopiedLabel(h->text(0)),
                   GetItemImage(h), GetItemSelectedImage(h));
}

QTreeWidgetItem* CLeftView::BuildBranch(RcpBookNode* pBook, ItemKind kind, Restore* pRestore)
{
    QTreeWidgetItem* root = NewFolderItem(pBook, kind);
    std::vector<std::pair<RcpBookNode*, QTreeWidgetItem*>> stack{{pBook, root}};
    while (!stack.empty()) {
        auto [book, item] = stack.back();
        stack.pop_back();
        if (pRestore && pRestore->expanded.contains(book))
            pRestore->toExpand.push_back(item);
        if (pRestore && pRestore->selected == book)
            pRestore->selectedItem = item;
        QList<QTreeWidgetItem*> children;
        children.reserve(qMax(0, book->m_chapters.m_nCount) + qMax(0, book->m_recipes.m_nCount));
        for (RcpBookNode* c = book->m_chapters.m_pHead; c; c = c->m_pNext) {
            QTreeWidgetItem* child = NewFolderItem(c, itemChapter);
            children.append(child);
            stack.emplace_back(c, child);
        }
        for (RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext) {
            QTreeWidgetItem* child = NewRecipeItem(r);
            if (pRestore && pRestore->selected == r)
                pRestore->selectedItem = child;
            children.append(child);
        }
        item->addChildren(children);
    }
    return root;
}

void CLeftView::BuildTree(Restore* pRestore)
{
    CTarvelDoc* doc = GetDocument();
    QList<QTreeWidgetItem*> books;
    if (doc) {
        books.reserve(qMax(0, doc->m_books.m_nCount));
        for (RcpBookNode* b = doc->m_books.m_pHead; b; b = b->m_pNext)
            books.append(BuildBranch(b, itemBook, pRestore));
    }
    addTopLevelItems(books);
}

void CLeftView::OnInitialUpdate()
{
    OnUpdate(nullptr);
    m_bRebuilding = true;
    setUpdatesEnabled(false);
    clear();
    BuildTree(nullptr);
    setUpdatesEnabled(true);
    m_bRebuilding = false;
}

void CLeftView::OnRecordsChanged(CView* /*pSender*/)
{
    // Records are only compared by address here, never followed: the ones
    // this pane remembers may be gone.
    Restore restore;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = 0; i < topLevelItemCount(); ++i)
        stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        if (item->childCount() == 0)
            continue;
        if (item->isExpanded())
            restore.expanded.insert(item->data(0, RecordRole).value<void*>());
        for (int i = 0; i < item->childCount(); ++i)
            stack.push_back(item->child(i));
    }
    if (QTreeWidgetItem* selected = GetSelectedItem())
        restore.selected = selected->data(0, RecordRole).value<void*>();
    const int scroll = verticalScrollBar()->value();

    m_bRebuilding = true;
    setUpdatesEnabled(false);
    clear();
    BuildTree(&restore);
    for (QTreeWidgetItem* item : restore.toExpand)
        item->setExpanded(true);
    if (restore.selectedItem) {
        // Scrolling to it would open its collapsed parents.
        const bool scrolls = hasAutoScroll();
        setAutoScroll(false);
        setCurrentItem(restore.selectedItem);
        setAutoScroll(scrolls);
    }
    verticalScrollBar()->setValue(scroll);
    setUpdatesEnabled(true);
    m_bRebuilding = false;
}

QTreeWidgetItem* CLeftView::AddBookToTree(RcpBookNode* pBook, QTreeWidgetItem* hParent)
{
    if (!pBook)
        return nullptr;
    QTreeWidgetItem* parent = IsRecipeItem(hParent) ? hParent->parent() : hParent;
    QTreeWidgetItem* item = BuildBranch(pBook, hParent ? itemChapter : itemBook);
    if (parent)
        parent->insertChild(ChapterPosition(parent), item);
    else
        addTopLevelItem(item);
    return item;
}

QTreeWidgetItem* CLeftView::AddRecipeToTree(RecipeNode* pRecipe, QTreeWidgetItem* hParent)
{
    if (!pRecipe || !hParent)
        return nullptr;
    QTreeWidgetItem* item = NewRecipeItem(pRecipe);
    hParent->addChild(item);
    return item;
}

void CLeftView::ResetFolderImage(QTreeWidgetItem* h)
{
    if (!h || h->childCount() != 0 || IsRecipeItem(h))
        return;
    // An item without children cannot stay open: closing it keeps the state
    // in step with the picture when children come back.
    h->setExpanded(false);
    const int image = FolderImage(IsBookItem(h) ? itemBook : itemChapter, false);
    SetItemImages(h, image, image);
}

int CLeftView::ChapterPosition(const QTreeWidgetItem* hParent) const
{
    if (!hParent)
        return topLevelItemCount();
    return ChapterInsertPosition(hParent->childCount(),
                                 [hParent](int i) { return GetItemKind(hParent->child(i)); });
}

void CLeftView::OnItemExpanding(QTreeWidgetItem* h, int action)
{
    if (action != TVE_EXPAND && action != TVE_COLLAPSE)
        return;
    if (!IsBookItem(h) && !IsChapterItem(h))
        return;
    const int image = FolderImage(GetItemKind(h), action == TVE_EXPAND);
    SetItemImages(h, image, image);
}

void CLeftView::SelectItem(QTreeWidgetItem* h)
{
    if (!h)
        return;
    for (QTreeWidgetItem* p = h->parent(); p; p = p->parent())
        if (!p->isExpanded())
            p->setExpanded(true);
    setCurrentItem(h);
    scrollToItem(h);
}

void CLeftView::EditLabel(QTreeWidgetItem* h)
{
    if (h)
        editItem(h, 0);
}

void CLeftView::EndLabelEdit()
{
    auto* delegate = qobject_cast<CLabelDelegate*>(itemDelegate());
    QWidget* editor = delegate ? delegate->OpenEditor() : nullptr;
    if (state() != EditingState || !editor || !editor->isVisible())
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

int CLeftView::IndexOf(const QTreeWidgetItem* h) const
{
    if (!h)
        return -1;
    QTreeWidgetItem* item = const_cast<QTreeWidgetItem*>(h);
    return h->parent() ? h->parent()->indexOfChild(item) : indexOfTopLevelItem(item);
}

QTreeWidgetItem* CLeftView::PrevSibling(const QTreeWidgetItem* h) const
{
    const int index = IndexOf(h);
    if (index <= 0)
        return nullptr;
    return h->parent() ? h->parent()->child(index - 1) : topLevelItem(index - 1);
}

QTreeWidgetItem* CLeftView::NextSibling(const QTreeWidgetItem* h) const
{
    const int index = IndexOf(h);
    if (index < 0)
        return nullptr;
    return h->parent() ? h->parent()->child(index + 1) : topLevelItem(index + 1);
}

void CLeftView::InsertSibling(QTreeWidgetItem* parent, int index, QTreeWidgetItem* item)
{
    if (parent)
        parent->insertChild(index, item);
    else
        insertTopLevelItem(index, item);
}

void CLeftView::DeleteItem(QTreeWidgetItem* h)
{
    if (!h)
        return;
    if (IsInBranch(GetSelectedItem(), h)) {
        QTreeWidgetItem* next = NextSibling(h);
        if (!next)
            next = PrevSibling(h);
        if (!next)
            next = h->parent();
        setCurrentItem(next);
    }
    delete h;
}

void CLeftView::MoveChildren(QTreeWidgetItem* from, QTreeWidgetItem* to)
{
    if (from->childCount() == 0)
        return;
    QTreeWidgetItem* selected = GetSelectedItem();
    if (selected != from && IsInBranch(selected, from))
        setCurrentItem(from);
    const QList<QTreeWidgetItem*> children = from->takeChildren();
    std::vector<QTreeWidgetItem*> stack(children.begin(), children.end());
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        if (item->text(0).size() > kMaxCopiedLabelLength)
            item->setText(0, CopiedLabel(item->text(0)));
        for (int i = 0; i < item->childCount(); ++i)
            stack.push_back(item->child(i));
    }
    to->addChildren(children);
}

void CLeftView::OnUpdate(CView* /*pSender*/)
{
    RcpFont& font = GetAppSettings().m_fontTreeLabel;
    if (font.bEmpty) {
        if (SystemFontIsCyrillic())
            return;
        font.cf = DefaultLabelFormat();
        font.bEmpty = false;
        setFont(MakeDisplayFont(font));
        return;
    }
    setFont(MakeDisplayFont(font));
    QPalette pal = palette();
    pal.setColor(QPalette::Text, ColorFromRef(font.cf.crTextColor));
    setPalette(pal);
}

void CLeftView::OnSelChanged(QTreeWidgetItem* hNew)
{
    emit SelectionChanged();
    CTarvelDoc* doc = GetDocument();
    if (m_bRebuilding || !doc)
        return;
    doc->m_pCurRecipe = GetRecipeRecord(hNew);
    doc->UpdateAllViews(this);
}

void CLeftView::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Delete counts as well.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        OnDeleteItem();
    // The editing keys mean nothing in the tree: the view would otherwise put
    // the current label on the system clipboard.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo)) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CLeftView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (QTreeWidgetItem* h = itemAt(event->position().toPoint())) {
        SelectItem(h);
        if (IsRecipeItem(h)) {
            // The first click on the selected item has a label edit pending;
            // the double-click cancels it now, not after the sheet, which
            // would leave an editor with the old name open behind it.
            edit(indexFromItem(h), DoubleClicked, event);
            OnModifyRecipe();
        }
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

QTreeWidgetItem* CLeftView::GetSelectedItem() const
{
    QTreeWidgetItem* h = currentItem();
    return h && h->isSelected() ? h : nullptr;
}

QTreeWidgetItem* CLeftView::GetAddTarget() const
{
    QTreeWidgetItem* h = GetSelectedItem();
    return IsRecipeItem(h) ? h->parent() : h;
}

void CLeftView::MarkRecordsChanged()
{
    CTarvelDoc* doc = GetDocument();
    if (!doc)
        return;
    doc->SetModifiedFlag(true);
    doc->RecordsChanged(this);
}

QTreeWidgetItem* CLeftView::InsertBookItem(const QString& name)
{
    CTarvelDoc* doc = GetDocument();
    if (!doc)
        return nullptr;
    RcpBookNode* book = doc->m_books.InsertNew(nullptr, false);
    book->m_strName = name;
    QTreeWidgetItem* item = NewFolderItem(book, itemBook);
    addTopLevelItem(item);
    return item;
}

QTreeWidgetItem* CLeftView::InsertChapterItem(const QString& name, QTreeWidgetItem* hParent)
{
    if (IsRecipeItem(hParent))
        hParent = hParent->parent();
    RcpBookNode* parent = GetBookRecord(hParent);
    if (!parent)
        return nullptr;
    RcpBookNode* chapter = parent->m_chapters.InsertNew(nullptr, false);
    chapter->m_strName = name;
    QTreeWidgetItem* item = NewFolderItem(chapter, itemChapter);
    hParent->insertChild(ChapterPosition(hParent), item);
    return item;
}

QTreeWidgetItem* CLeftView::InsertRecipeItem(const Recipe& src, QTreeWidgetItem* hParent)
{
    if (IsRecipeItem(hParent))
        hParent = hParent->parent();
    RcpBookNode* parent = GetBookRecord(hParent);
    if (!parent)
        return nullptr;
    RecipeNode* recipe = parent->m_recipes.InsertNew(nullptr, false);
    recipe->CopyFrom(src);
    return AddRecipeToTree(recipe, hParent);
}

void CLeftView::ForgetRecipe(const RecipeNode* pRecipe)
{
    CTarvelDoc* doc = GetDocument();
    if (doc && pRecipe && doc->m_pCurRecipe == pRecipe) {
        doc->m_pCurRecipe = nullptr;
        doc->UpdateAllViews(this);
    }
}

void CLeftView::ForgetRecipesIn(const RcpBookNode* pBook)
{
    CTarvelDoc* doc = GetDocument();
    if (!doc || !doc->m_pCurRecipe)
        return;
    const RecipeNode* current = doc->m_pCurRecipe;
    bool found = false;
    ForEachRecipeIn(pBook, [&](const RecipeNode* r) { found = found || r == current; });
    if (found)
        ForgetRecipe(current);
}

void CLeftView::DeleteRecipeItem(QTreeWidgetItem* h)
{
    RecipeNode* recipe = GetRecipeRecord(h);
    // The item goes first: no item ever points at a deleted record.
    DeleteItem(h);
    if (!recipe)
        return;
    if (recipe->m_pOwner)
        recipe->m_pOwner->Unlink(recipe);
    ForgetRecipe(recipe);
    delete recipe;
}

void CLeftView::DeleteBranch(QTreeWidgetItem* h)
{
    // The whole subtree goes at once, items and records: one by one would be
    // quadratic for a chapter of many recipes.
    RcpBookNode* book = GetBookRecord(h);
    DeleteItem(h);
    if (!book)
        return;
    if (book->m_pOwner)
        book->m_pOwner->Unlink(book);
    ForgetRecipesIn(book);
    delete book;
}

QTreeWidgetItem* CLeftView::MoveBranch(QTreeWidgetItem* hItem, QTreeWidgetItem* hTarget)
{
    if (!hItem || !hTarget || !hItem->parent() || IsInBranch(hTarget, hItem))
        return nullptr;
    const bool isRecipe = IsRecipeItem(hItem);
    if (!isRecipe && !IsChapterItem(hItem))
        return nullptr;
    RcpBookNode* oldParent = GetBookRecord(hItem->parent());

    // The new parent and the item the new one goes after (null: first).
    QTreeWidgetItem* newParentItem = nullptr;
    QTreeWidgetItem* after = nullptr;
    bool atEnd = false;
    if (isRecipe && IsRecipeItem(hTarget) && hTarget->parent() == hItem->parent()) {
        // Directly before the target recipe.
        newParentItem = hItem->parent();
        after = PrevSibling(hTarget);
        if (after == hItem)
            after = PrevSibling(hItem);
    } else {
        newParentItem = IsRecipeItem(hTarget) ? hTarget->parent() : hTarget;
        atEnd = true;
    }
    RcpBookNode* newParent = GetBookRecord(newParentItem);
    if (!oldParent || !newParent)
        return nullptr;

    int index = 0;
    QTreeWidgetItem* item = CopyItem(hItem, isRecipe ? itemRecipe : itemChapter);
    if (isRecipe) {
        RecipeNode* recipe = GetRecipeRecord(hItem);
        if (recipe->m_pOwner == &oldParent->m_recipes)
            oldParent->m_recipes.Unlink(recipe);
        RecipeList& list = newParent->m_recipes;
        if (atEnd)
            list.MoveIn(recipe, nullptr, false);
        else if (!IsRecipeItem(after))
            list.MoveIn(recipe, nullptr, true);
        else
            list.MoveIn(recipe, GetRecipeRecord(after), false);
        index = atEnd ? newParentItem->childCount() : after ? newParentItem->indexOfChild(after) + 1 : 0;
    } else {
        RcpBookNode* chapter = GetBookRecord(hItem);
        if (chapter->m_pOwner == &oldParent->m_chapters)
            oldParent->m_chapters.Unlink(chapter);
        newParent->m_chapters.MoveIn(chapter, nullptr, false);
        index = ChapterPosition(newParentItem);
    }
    newParentItem->insertChild(index, item);
    MoveChildren(hItem, item);
    return item;
}

void CLeftView::OnAddBook()
{
    QTreeWidgetItem* item = InsertBookItem(QStringLiteral("Book"));
    if (!item)
        return;
    SelectItem(item);
    MarkRecordsChanged();
    EditLabel(item);
}

void CLeftView::OnAddChapter()
{
    QTreeWidgetItem* item = InsertChapterItem(QStringLiteral("Chapter"), GetAddTarget());
    if (!item)
        return;
    SelectItem(item);
    MarkRecordsChanged();
    EditLabel(item);
}

void CLeftView::OnAddRecipe()
{
    QTreeWidgetItem* target = GetAddTarget();
    if (!target)
        return;
    CRecipeSheet sheet(IDS_NEW_RECIPE, window());
    sheet.m_pageNote.m_nRatingIndex = 2;
    if (sheet.DoModal() != IDOK)
        return;
    Recipe recipe;
    recipe.m_strName = TrimLeft(sheet.m_pageName.m_strText);
    recipe.m_strIngredients = sheet.m_pageIngredients.m_strText;
    recipe.m_strMethod = sheet.m_pageMethod.m_strText;
    recipe.m_strNotes = sheet.m_pageNote.m_strText;
    recipe.m_nRating = qint16(sheet.m_pageNote.m_nRatingIndex - 2);
    QTreeWidgetItem* item = InsertRecipeItem(recipe, target);
    if (!item)
        return;
    SelectItem(item);
    MarkRecordsChanged();
    EditLabel(item);
}

void CLeftView::OnModifyRecipe()
{
    QTreeWidgetItem* item = GetSelectedItem();
    RecipeNode* recipe = GetRecipeRecord(item);
    if (!recipe)
        return;
    CRecipeSheet sheet(IDS_MODIFY_RECIPE, window());
    sheet.m_pageName.m_strText = recipe->m_strName;
    sheet.m_pageIngredients.m_strText = recipe->m_strIngredients;
    sheet.m_pageMethod.m_strText = recipe->m_strMethod;
    sheet.m_pageNote.m_strText = recipe->m_strNotes;
    sheet.m_pageNote.m_nRatingIndex = recipe->m_nRating + 2;
    if (sheet.DoModal() != IDOK)
        return;
    recipe->m_strName = TrimLeft(sheet.m_pageName.m_strText);
    recipe->m_strIngredients = sheet.m_pageIngredients.m_strText;
    recipe->m_strMethod = sheet.m_pageMethod.m_strText;
    recipe->m_strNotes = sheet.m_pageNote.m_strText;
    recipe->m_nRating = qint16(sheet.m_pageNote.m_nRatingIndex - 2);
    item->setText(0, recipe->m_strName);
    SetItemImages(item, RecipeImage(recipe->m_nRating), RecipeSelectedImage(recipe->m_nRating));
    if (CTarvelDoc* doc = GetDocument())
        doc->UpdateAllViews(this);
    MarkRecordsChanged();
}

void CLeftView::OnModifyItem()
{
    QTreeWidgetItem* item = GetSelectedItem();
    if (IsRecipeItem(item))
        OnModifyRecipe();
    else
        EditLabel(item);
}

void CLeftView::OnEndLabelEdit(QTreeWidgetItem* h, const QString& text)
{
    if (!h)
        return;
    h->setText(0, text);
    if (RcpBookNode* book = GetBookRecord(h))
        book->m_strName = text;
    else if (RecipeNode* recipe = GetRecipeRecord(h))
        recipe->m_strName = text;
    MarkRecordsChanged();
}

void CLeftView::OnDeleteItem()
{
    QTreeWidgetItem* item = GetSelectedItem();
    if (!item)
        return;
    QTreeWidgetItem* parent = item->parent();
    bool deleted = false;
    if (IsRecipeItem(item)) {
        if (AfxMessageBox(LoadString(IDS_ASK_DELETE_RECIPE), MB_OKCANCEL, window()) == IDOK) {
            DeleteRecipeItem(item);
            deleted = true;
        }
    } else if (IsBookItem(item) || IsChapterItem(item)) {
        if (AfxMessageBox(LoadString(IDS_ASK_DELETE_ITEM), MB_OKCANCEL, window()) == IDOK) {
            DeleteBranch(item);
            deleted = true;
        }
    }
    ResetFolderImage(parent);
    if (deleted)
        MarkRecordsChanged();
}

void CLeftView::OnMoveRecipeUp()
{
    QTreeWidgetItem* cur = GetSelectedItem();
    QTreeWidgetItem* prev = PrevSibling(cur);
    RecipeNode* curRecord = GetRecipeRecord(cur);
    RecipeNode* prevRecord = GetRecipeRecord(prev);
    if (!curRecord || !prevRecord || !curRecord->m_pOwner)
        return;
    InsertSibling(cur->parent(), IndexOf(cur) + 1, CopyItem(prev, itemRecipe));
    curRecord->m_pOwner->MoveIn(prevRecord, curRecord, false);
    DeleteItem(prev);
    MarkRecordsChanged();
}

void CLeftView::OnMoveRecipeDown()
{
    QTreeWidgetItem* cur = GetSelectedItem();
    QTreeWidgetItem* next = NextSibling(cur);
    RecipeNode* curRecord = GetRecipeRecord(cur);
    RecipeNode* nextRecord = GetRecipeRecord(next);
    if (!curRecord || !nextRecord || !nextRecord->m_pOwner)
        return;
    // cur is made anew below: a label being typed into it (a menu command
    // leaves the editor open) must reach the record and the copy.
    EndLabelEdit();
    QTreeWidgetItem* item = CopyItem(cur, itemRecipe);
    InsertSibling(cur->parent(), IndexOf(next) + 1, item);
    nextRecord->m_pOwner->MoveIn(curRecord, nextRecord, false);
    SelectItem(item);
    DeleteItem(cur);
    MarkRecordsChanged();
}

void CLeftView::OnMoveChapterUp()
{
    QTreeWidgetItem* cur = GetSelectedItem();
    QTreeWidgetItem* prev = PrevSibling(cur);
    // A book's neighbour is a book, which never qualifies.
    if (!IsChapterItem(cur) || !IsChapterItem(prev))
        return;
    RcpBookNode* curRecord = GetBookRecord(cur);
    RcpBookNode* prevRecord = GetBookRecord(prev);
    if (!curRecord->m_pOwner)
        return;
    QTreeWidgetItem* item = CopyItem(prev, itemChapter);
    InsertSibling(cur->parent(), IndexOf(cur) + 1, item);
    curRecord->m_pOwner->MoveIn(prevRecord, curRecord, false);
    MoveChildren(prev, item);
    DeleteItem(prev);
    MarkRecordsChanged();
}

void CLeftView::OnMoveChapterDown()
{
    QTreeWidgetItem* cur = GetSelectedItem();
    QTreeWidgetItem* next = NextSibling(cur);
    if (!IsChapterItem(cur) || !IsChapterItem(next))
        return;
    RcpBookNode* curRecord = GetBookRecord(cur);
    RcpBookNode* nextRecord = GetBookRecord(next);
    if (!nextRecord->m_pOwner)
        return;
    EndLabelEdit();
    QTreeWidgetItem* item = CopyItem(cur, itemChapter);
    InsertSibling(cur->parent(), IndexOf(next) + 1, item);
    nextRecord->m_pOwner->MoveIn(curRecord, nextRecord, false);
    MoveChildren(cur, item);
    SelectItem(item);
    DeleteItem(cur);
    MarkRecordsChanged();
}

void CLeftView::OnMoveUp()
{
    if (IsRecipeItem(GetSelectedItem()))
        OnMoveRecipeUp();
    else
        OnMoveChapterUp();
}

void CLeftView::OnMoveDown()
{
    if (IsRecipeItem(GetSelectedItem()))
        OnMoveRecipeDown();
    else
        OnMoveChapterDown();
}

void CLeftView::OnSort()
{
    CWaitCursor wait;
    QTreeWidgetItem* item = GetSelectedItem();
    RcpBookNode* book = GetBookRecord(item);
    if (!book)
        return;
    book->SortContents();
    qDeleteAll(item->takeChildren());
    QList<QTreeWidgetItem*> children;
    for (RcpBookNode* c = book->m_chapters.m_pHead; c; c = c->m_pNext)
        children.append(BuildBranch(c, itemChapter));
    for (RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext)
        children.append(NewRecipeItem(r));
    item->addChildren(children);
    MarkRecordsChanged();
}

void CLeftView::OnUpdateNeedSelection(CCmdUI& ui) const
{
    ui.Enable(HasSelection());
}

void CLeftView::OnUpdateSort(CCmdUI& ui) const
{
    const QTreeWidgetItem* item = GetSelectedItem();
    ui.Enable((IsBookItem(item) || IsChapterItem(item)) && item->childCount() > 0);
}
