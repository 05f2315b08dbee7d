#include "app/ShoppingListDock.h"

#include "app/ChildFrame.h"
#include "document/TarvelDoc.h"
#include "kitchen/RecipeServings.h"
#include "recipeview/RecipeView.h"
#include "recipeview/ServingsBar.h"
#include "settings/AppSettings.h"
#include "shopping/RecipeLookup.h"
#include "shopping/RecipeTracker.h"
#include "shopping/ShoppingListFile.h"
#include "shopping/ShoppingPane.h"
#include "tree/LeftView.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>

#include <algorithm>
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
    // As the last run left it. Hidden with the window it stays "shown":
    // only a hide of the pane itself counts.
    m_pDock->setVisible(GetAppSettings().m_bShoppingListShown);
    connect(m_pDock, &QDockWidget::visibilityChanged, this,
            [this] { GetAppSettings().m_bShoppingListShown = !m_pDock->isHidden(); });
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
    for (const Watched& watched : m_watched)
        if (watched.doc)
            disconnect(watched.doc, nullptr, this, nullptr);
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
    // Recipes put on the list since the last change are tied to their records.
    QSet<QString> others;
    for (Watched& watched : m_watched)
        if (watched.doc && watched.tracker && (onlyCollection.isEmpty() || watched.tracker->Collection() == onlyCollection))
            others.unite(watched.tracker->Follow());
    // Each collection is looked in once for all its recipes on the list.
    std::map<QString, QHash<QString, ShoppingList::RecipeData>> found;
    m_list.Resolve(
        [&](const ShoppingList::Entry& entry) -> std::optional<ShoppingList::RecipeData> {
            const QString& collection = entry.collection;
            CTarvelDoc* doc = DocumentAt(collection);
            // An open collection's recipes are those its records hold now.
            if (const Watched* watched = doc ? WatchedOf(doc) : nullptr)
                if (watched->tracker && watched->tracker->Collection() == collection)
                    return watched->tracker->Find(entry.id);
            auto it = found.find(collection);
            if (it == found.end()) {
                QList<QStringList> paths;
                for (const ShoppingList::Entry& entry : m_list.Entries())
                    if (entry.collection == collection)
                        paths.append(entry.path);
                it = found.emplace(collection, doc ? RecipeLookup::InBooks(doc->m_books, paths)
                                                   : RecipeLookup::InFile(collection, paths))
                         .first;
            }
            const auto recipe = it->second.constFind(RecipeLookup::Key(entry.path));
            if (recipe == it->second.constEnd())
                return std::nullopt;
            return *recipe;
        },
        onlyCollection);
    // Entries sent back to another collection are looked up there.
    if (!onlyCollection.isEmpty())
        for (const QString& other : std::as_const(others))
            if (other != onlyCollection)
                Resolve(other);
}

ShoppingListDock::Watched* ShoppingListDock::WatchedOf(const QObject* doc)
{
    for (Watched& watched : m_watched)
        if (watched.key == doc)
            return &watched;
    return nullptr;
}

void ShoppingListDock::Watch(CTarvelDoc* pDoc)
{
    if (!pDoc || WatchedOf(pDoc))
        return;
    m_watched.push_back({pDoc, pDoc, nullptr, false});
    connect(pDoc, &CTarvelDoc::RecordsChanged, this, [this, pDoc] { Schedule(pDoc); });
    connect(pDoc, &CTarvelDoc::ModifiedChanged, this, [this, pDoc] { Schedule(pDoc); });
    connect(pDoc, &QObject::destroyed, this, [this](QObject* doc) { Forget(doc, false); });
    Schedule(pDoc);
}

void ShoppingListDock::Schedule(CTarvelDoc* pDoc)
{
    Watched* watched = WatchedOf(pDoc);
    if (!watched || watched->pending)
        return;
    watched->pending = true;
    QMetaObject::invokeMethod(this, [this, doc = QPointer<CTarvelDoc>(pDoc)] {
        if (doc)
            Sync(doc);
    }, Qt::QueuedConnection);
}

void ShoppingListDock::Sync(CTarvelDoc* pDoc)
{
    Watched* watched = WatchedOf(pDoc);
    if (!watched)
        return;
    watched->pending = false;
    const QString collection = CollectionPath(pDoc->GetPathName());
    if (collection.isEmpty())
        return;
    // Saved as another file: its recipes are those of that file from now on.
    QSet<QString> others;
    if (!watched->tracker || watched->tracker->Collection() != collection)
        watched->tracker = std::make_unique<RecipeTracker>(m_list, *pDoc->GetModel(), collection, m_cuts);
    else
        others = watched->tracker->Follow();
    if (!pDoc->IsModified())
        watched->tracker->MarkSaved();
    Resolve(collection);
    // A recipe pasted here from another collection, the paste undone: its
    // entry is that collection's again.
    for (const QString& other : std::as_const(others))
        Resolve(other);
}

void ShoppingListDock::Closing(CTarvelDoc* pDoc)
{
    Watched* watched = WatchedOf(pDoc);
    if (!watched)
        return;
    // What was followed up to the last change, and was saved or not.
    if (watched->pending && !pDoc->IsModified())
        Sync(pDoc);
    disconnect(pDoc, nullptr, this, nullptr);
    Forget(pDoc, pDoc->IsModified());
}

void ShoppingListDock::Forget(const QObject* doc, bool discard)
{
    const auto it = std::find_if(m_watched.begin(), m_watched.end(),
                                 [doc](const Watched& watched) { return watched.key == doc; });
    if (it == m_watched.end())
        return;
    // Closed without saving: the files still have the recipes where they
    // were (a recipe pasted here, in the collection it was cut from).
    QSet<QString> collections;
    if (it->tracker) {
        collections.insert(it->tracker->Collection());
        if (discard)
            collections.unite(it->tracker->Discard());
    }
    m_watched.erase(it);
    // What they ask for is the files' again.
    for (const QString& collection : std::as_const(collections))
        QMetaObject::invokeMethod(this, [this, collection] { Resolve(collection); }, Qt::QueuedConnection);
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
