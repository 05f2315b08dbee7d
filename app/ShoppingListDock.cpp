#include "app/ShoppingListDock.h"

#include "app/ChildFrame.h"
#include "document/TarvelDoc.h"
#include "kitchen/RecipeServings.h"
#include "recipeview/RecipeView.h"
#include "recipeview/ServingsBar.h"
#include "shopping/RecipeLookup.h"
#include "shopping/ShoppingListFile.h"
#include "shopping/ShoppingPane.h"
#include "tree/LeftView.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>

#include <map>

namespace {

// A collection as the list remembers it: its full path, links followed.
QString CollectionPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The names of the books and chapters above an item, outermost first.
QStringList BooksAbove(const QModelIndex& index)
{
    QStringList names;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        if (const RcpBookNode* book = CLeftView::GetBookRecord(up))
            names.prepend(book->m_strName.ToString());
    return names;
}

ShoppingList::Entry EntryFor(const QString& collection, const QStringList& path, const Recipe& recipe, double factor)
{
    ShoppingList::Entry entry;
    entry.collection = collection;
    entry.path = path;
    entry.found = true;
    entry.data = {recipe.m_strIngredients.ToString(), RecipeServings::Of(recipe)};
    if (entry.data.servings.IsKnown()) {
        entry.servings = qRound(entry.data.servings.amount * factor);
        if (entry.servings < 1)
            entry.servings = entry.data.servings.amount * factor;
    } else {
        entry.factor = factor;
    }
    return entry;
}

// Every recipe of a book or chapter, in the tree's order: its chapters'
// first, then its own. No recursion: chapters nest to any depth.
void AddBranch(const QString& collection, QStringList path, const RcpBook& branch,
               std::vector<ShoppingList::Entry>& entries)
{
    struct Pending {
        const RcpBook* book;
        QStringList path;
        bool opened;
    };
    std::vector<Pending> stack{{&branch, path, false}};
    while (!stack.empty()) {
        Pending top = stack.back();
        stack.pop_back();
        if (top.opened) {
            for (const RecipeNode* recipe = top.book->m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
                entries.push_back(EntryFor(collection, top.path + QStringList{recipe->m_strName.ToString()}, *recipe, 1));
            continue;
        }
        stack.push_back({top.book, top.path, true});
        std::vector<Pending> chapters;
        for (const RcpBookNode* chapter = top.book->m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
            chapters.push_back({chapter, top.path + QStringList{chapter->m_strName.ToString()}, false});
        for (auto it = chapters.rbegin(); it != chapters.rend(); ++it)
            stack.push_back(*it);
    }
}

} // namespace

ShoppingListDock::ShoppingListDock(QMainWindow* window, std::function<std::vector<CChildFrame*>()> frames,
                                   std::function<void(const QString&)> say)
    : QObject(window), m_frames(std::move(frames)), m_say(std::move(say))
{
    const ShoppingListFile::Loaded loaded = ShoppingListFile::Load();
    m_list.Reset(loaded.entries, loaded.bought);
    // Said once the window is up, after its status bar's first word.
    if (!loaded.problem.isEmpty())
        QMetaObject::invokeMethod(this, [this, problem = loaded.problem] {
            m_say(QStringLiteral("The shopping list could not be read: %1.").arg(problem));
        }, Qt::QueuedConnection);

    m_pDock = new QDockWidget(QStringLiteral("Список покупок"), window);
    m_pDock->setObjectName(QStringLiteral("shoppingDock"));
    m_pPane = new CShoppingPane(m_list, m_pDock);
    m_pDock->setWidget(m_pPane);
    m_pDock->toggleViewAction()->setVisible(false);
    window->addDockWidget(Qt::RightDockWidgetArea, m_pDock);
    m_pDock->hide();
    // The recipes of closed collections are read from their files only when
    // the list is first looked at.
    connect(m_pDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && !m_bResolved)
            Resolve();
    });
    connect(&m_list, &ShoppingList::Changed, this, [this] { RequestSave(); });
}

ShoppingListDock::~ShoppingListDock()
{
    // A change just before the window closed is kept all the same.
    if (m_bSavePending)
        ShoppingListFile::Save(m_list);
    disconnect(&m_list, nullptr, this, nullptr);
    for (const QPointer<CTarvelDoc>& doc : m_watched)
        if (doc)
            disconnect(doc, nullptr, this, nullptr);
}

bool ShoppingListDock::IsShown() const
{
    return m_pDock->isVisible();
}

void ShoppingListDock::Toggle()
{
    m_pDock->setVisible(!m_pDock->isVisible());
    if (m_pDock->isVisible())
        m_pDock->raise();
}

CTarvelDoc* ShoppingListDock::DocumentAt(const QString& collection) const
{
    for (CChildFrame* frame : m_frames()) {
        CTarvelDoc* doc = frame->GetDocument();
        if (doc && !doc->GetPathName().isEmpty() && CollectionPath(doc->GetPathName()) == collection)
            return doc;
    }
    return nullptr;
}

void ShoppingListDock::Resolve(const QString& onlyCollection)
{
    // A collection being read or written is looked at once its work is over.
    for (CChildFrame* frame : m_frames())
        if (frame->GetDocument() && frame->GetDocument()->IsHeld())
            return;
    if (onlyCollection.isEmpty())
        m_bResolved = true;
    // Each collection is looked in once for all its recipes on the list.
    std::map<QString, QHash<QString, ShoppingList::RecipeData>> found;
    m_list.Resolve(
        [&](const QString& collection, const QStringList& path) -> std::optional<ShoppingList::RecipeData> {
            auto it = found.find(collection);
            if (it == found.end()) {
                QList<QStringList> paths;
                for (const ShoppingList::Entry& entry : m_list.Entries())
                    if (entry.collection == collection)
                        paths.append(entry.path);
                const CTarvelDoc* doc = DocumentAt(collection);
                it = found.emplace(collection, doc ? RecipeLookup::InBooks(doc->m_books, paths)
                                                   : RecipeLookup::InFile(collection, paths))
                         .first;
            }
            const auto recipe = it->second.constFind(RecipeLookup::Key(path));
            if (recipe == it->second.constEnd())
                return std::nullopt;
            return *recipe;
        },
        onlyCollection);
}

void ShoppingListDock::Watch(CTarvelDoc* pDoc)
{
    for (const QPointer<CTarvelDoc>& doc : m_watched)
        if (doc == pDoc)
            return;
    m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(), [](const QPointer<CTarvelDoc>& d) { return !d; }),
                    m_watched.end());
    m_watched.emplace_back(pDoc);
    // After the change is done: many rows may change at once.
    connect(pDoc, &CTarvelDoc::RecordsChanged, this, [this, doc = QPointer<CTarvelDoc>(pDoc)] {
        if (!doc || doc->GetPathName().isEmpty())
            return;
        const QString collection = CollectionPath(doc->GetPathName());
        if (m_pendingResolves.contains(collection))
            return;
        m_pendingResolves.insert(collection);
        QMetaObject::invokeMethod(this, [this, collection] {
            m_pendingResolves.remove(collection);
            Resolve(collection);
        }, Qt::QueuedConnection);
    });
}

bool ShoppingListDock::CanAdd(const CChildFrame* frame) const
{
    return frame && frame->GetDocument() && frame->GetTreePane()->HasSelection();
}

void ShoppingListDock::Add(CChildFrame* frame)
{
    if (!CanAdd(frame))
        return;
    CTarvelDoc* doc = frame->GetDocument();
    const QString collection = CollectionPath(doc->GetPathName());
    const QModelIndex selected = frame->GetTreePane()->GetSelectedItem();
    std::vector<ShoppingList::Entry> entries;
    if (const RecipeNode* recipe = CLeftView::GetRecipeRecord(selected)) {
        // The servings the recipe pane shows it for.
        double factor = 1;
        if (doc->m_pCurRecipe == recipe)
            factor = frame->GetRecipePane()->GetServingsBar()->Options().factor;
        entries.push_back(
            EntryFor(collection, BooksAbove(selected) + QStringList{recipe->m_strName.ToString()}, *recipe, factor));
    } else if (const RcpBookNode* book = CLeftView::GetBookRecord(selected)) {
        AddBranch(collection, BooksAbove(selected) + QStringList{book->m_strName.ToString()}, *book, entries);
    }
    const QStringList already = m_list.AddAll(entries);
    if (already.size() == 1)
        m_say(QStringLiteral("«%1» уже в списке покупок").arg(already.first()));
    else if (already.size() > 1)
        m_say(QStringLiteral("«%1» и ещё %2 уже в списке покупок").arg(already.first()).arg(already.size() - 1));
    if (!m_pDock->isVisible())
        m_pDock->show();
}

void ShoppingListDock::RequestSave()
{
    // One write for a burst of changes.
    if (m_bSavePending)
        return;
    m_bSavePending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_bSavePending = false;
        const QString problem = ShoppingListFile::Save(m_list);
        if (!problem.isEmpty() && problem != m_strLastProblem)
            m_say(QStringLiteral("The shopping list could not be saved: %1.").arg(problem));
        m_strLastProblem = problem;
    }, Qt::QueuedConnection);
}
