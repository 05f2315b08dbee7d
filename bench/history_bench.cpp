// Timing of undo and redo on a chapter of 100,000 recipes with two windows
// open, and the heap a history of 1,000 small edits takes. Run with
// QT_QPA_PLATFORM=offscreen.

#include "document/TarvelDoc.h"
#include "model/RcpClipboard.h"
#include "settings/AppSettings.h"
#include "document/CollectionModel.h"
#include "tree/LeftView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUndoStack>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Measures undo and redo on a real document shown by two tree views, with a fresh document for
// each case. The constructor fills one chapter, attaches both views and expands them; Report then
// times an action, its undo and its redo in that order, each starting from the state the one
// before left. The actions are called on the first view, but the second is open on the same
// chapter, so its updating is part of the cost. The last case counts heap bytes instead.
struct Windows {
    // Declared before the views, so it is destroyed after them: they go while their document still
    // exists.
    std::unique_ptr<CTarvelDoc> doc = std::make_unique<CTarvelDoc>();
    std::unique_ptr<CLeftView> a = std::make_unique<CLeftView>();
    std::unique_ptr<CLeftView> b = std::make_unique<CLeftView>();

    explicit Windows(int recipes)
    {
        // The fixed seed gives the same names on every run, so the sort has the same work each
        // time.
        QRandomGenerator rng(42);
        RcpBookNode* book = doc->m_books.InsertNew(nullptr, false);
        book->m_strName = QStringLiteral("Книга");
        RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
        chapter->m_strName = QStringLiteral("Глава");
        for (int i = 0; i < recipes; ++i) {
            RecipeNode* recipe = chapter->m_recipes.InsertNew(nullptr, false);
            recipe->m_strName = QStringLiteral("Рецепт %1").arg(rng.bounded(1000000));
        }
        for (CLeftView* view : {a.get(), b.get()}) {
            view->resize(300, 800);
            doc->AddView(view);
            view->OnInitialUpdate();
            view->show();
        }
        // Both windows show the chapter open.
        const QModelIndex open = doc->GetModel()->index(0, 0, doc->GetModel()->index(0, 0));
        a->expand(open.parent());
        a->expand(open);
        b->expand(open.parent());
        b->expand(open);
        // Gets the first layout and painting done now, or the first timed action would pay for it.
        QApplication::processEvents();
    }
    // Looked up anew at each call, since a plain model index must not be kept across changes of
    // the rows.
    QModelIndex Chapter() const { return doc->GetModel()->index(0, 0, doc->GetModel()->index(0, 0)); }
};

double Milliseconds(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// make must leave exactly one step in the history, because a single Undo and a single Redo are
// taken to reverse and repeat it.
void Report(const char* name, Windows& w, const std::function<void()>& make)
{
    const double made = Milliseconds(make);
    const double undone = Milliseconds([&] { w.doc->Undo(); });
    const double redone = Milliseconds([&] { w.doc->Redo(); });
    std::printf("%-34s make %8.1f ms   undo %8.1f ms   redo %8.1f ms\n", name, made, undone, redone);
}

size_t HeapBytes()
{
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int recipes = 100000;
    {
        Windows w(recipes);
        Report("delete a chapter of 100,000", w, [&] { w.a->DeleteBranch(w.Chapter()); });
    }
    {
        Windows w(recipes);
        // The clipboard is filled outside the timed action, so the paste's time has no copying to
        // the clipboard in it.
        GetRcpClipboard().SetBook(*CLeftView::GetBookRecord(w.Chapter()), RcpClipboard::kindChapter);
        w.a->SelectItem(w.Chapter().parent());
        Report("paste a chapter of 100,000", w, [&] { w.a->OnPaste(); });
    }
    {
        Windows w(recipes);
        w.a->SelectItem(w.Chapter());
        Report("sort a chapter of 100,000", w, [&] { w.a->OnSort(); });
    }
    {
        Windows w(1000);
        const QModelIndex chapter = w.Chapter();
        // The history's own share: names and steps, beyond the records.
        const size_t before = HeapBytes();
        for (int i = 0; i < 1000; ++i)
            w.a->OnEndLabelEdit(chapter.model()->index(i, 0, chapter), QStringLiteral("Новое имя %1").arg(i));
        const size_t after = HeapBytes();
        std::printf("history of 1,000 renames          %8.1f KB (%d steps)\n", double(after - before) / 1024.0,
                    w.doc->History().count());
    }
    return 0;
}
