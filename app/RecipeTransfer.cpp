/*
 * Moves recipes between a frame's collection and the outside. An import reads paths or a web
 * address into an Outcome inside a FileWorkHost::Run job, and Finish then puts the books into the
 * document and reports the problems. An export holds the document's records, picks the books from
 * the tree selection, asks for a target and runs a writer callback as the job. The format methods
 * supply only texts and that callback; the two ExportSelection helpers do the rest, one for a
 * single file, the other for a folder that counts only once committed.
 */
#include "app/RecipeTransfer.h"

#include "app/ChildFrame.h"
#include "formats/ui/ImportReport.h"
#include "net/ui/WebAddressDialog.h"
#include "document/BackgroundWork.h"
#include "document/FileWorkHost.h"
#include "document/TarvelDoc.h"
#include "document/TextFileExport.h"
#include "formats/CodePage.h"
#include "formats/JsonLdExport.h"
#include "formats/MarkdownExportSink.h"
#include "formats/MealMasterExport.h"
#include "formats/TextExport.h"
#include "formats/WebBookExportSink.h"
#include "settings/AppSettings.h"
#include "settings/SectionCss.h"
#include "storage/ArchiveException.h"
#include "storage/DocumentErrors.h"
#include "storage/ExportFolder.h"
#include "storage/FileException.h"
#include "history/ImportStep.h"
#include "document/CollectionModel.h"
#include "tree/LeftView.h"
#include "ui/FileDialogSetup.h"
#include "ui/MessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Cuts at the last dot only, so "Soups.v2.abc" gives "Soups.v2". A title such as ".abc" has
// nothing before its dot and is used whole, so the suggested name is not empty unless the title
// is.
QString BaseName(const QString& title)
{
    const QString base = QFileInfo(title).completeBaseName();
    return base.isEmpty() ? title : base;
}

// What an export writes: the selected book or chapter, the selected recipe
// in a book named after its own, or else the whole collection. A selection
// is copied into copy; the collection is used as it is.
const RcpBookList& ExportedBooks(const CChildFrame& frame, RcpBookList& copy, QString& name)
{
    const CTarvelDoc& doc = *frame.GetDocument();
    const QModelIndex item = frame.GetTreePane()->GetSelectedItem();
    if (const RecipeNode* recipe = item.isValid() ? CLeftView::GetRecipeRecord(item) : nullptr) {
        // The writers take a list of books, so a lone recipe gets a book around it, named after
        // its parent when that has a book record. The title returned in name is still the recipe's
        // own.
        RcpBookNode* book = copy.InsertNew(nullptr, false);
        if (const RcpBookNode* parent = CLeftView::GetBookRecord(item.parent()))
            book->m_strName = parent->m_strName;
        book->m_recipes.InsertNew(nullptr, false)->CopyFrom(*recipe);
        name = recipe->m_strName;
        return copy;
    }
    if (const RcpBookNode* book = item.isValid() ? CLeftView::GetBookRecord(item) : nullptr) {
        copy.InsertNew(nullptr, false)->CopyContentsFrom(*book);
        name = book->m_strName;
        return copy;
    }
    name = BaseName(doc.GetTitle());
    // Here the result is the live list of the document and copy stays empty, so the caller must
    // keep the records held for as long as it uses the reference.
    return doc.m_books;
}

// A save dialog for an export; empty when the user cancels.
QString AskExportPath(QWidget* parent, const QString& caption, const QStringList& filters, const QString& suffix,
                      const QString& name)
{
    QFileDialog dialog(parent, caption);
    FileDialogSetup::Apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffix);
    // Recipe "Soup" with suffix "mmf" is offered as "Soup.mmf"; the default suffix set above
    // covers a name typed without one.
    dialog.selectFile(name + u'.' + suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// A save dialog for a new folder; empty when the user cancels. The dialog
// does not ask before "replacing": the export refuses what is there itself.
QString AskExportFolder(QWidget* parent, const QString& caption, const QString& name)
{
    QFileDialog dialog(parent, caption);
    FileDialogSetup::Apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type a name that does not exist yet, which the Directory mode would
    // not accept.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({QStringLiteral("Новая папка (*)")});
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// The total for the progress hook: the sum of CountRecipes over the top-level books, 0 for an
// empty list. It must count the same books that are then sent to the sink.
qint64 CountAll(const RcpBookList& books)
{
    qint64 count = 0;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        count += CountRecipes(*book);
    return count;
}

// Shows file names without their folders: "a/x.mmf" and "b/y.txt" give "Импорт x.mmf, y.txt".
QString Caption(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return QStringLiteral("Импорт %1").arg(names.join(QLatin1String(", ")));
}

} // namespace

void RecipeTransfer::ImportFiles(CChildFrame& frame)
{
    if (!frame.GetDocument())
        return;
    QFileDialog dialog(frame.window(), QStringLiteral("Импорт"));
    FileDialogSetup::Apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The filter only narrows what the dialog lists. The one chosen is not passed on, so the
    // reader gets nothing but the paths.
    dialog.setNameFilters({QStringLiteral("Файлы рецептов (*.mmf *.mm *.mxp *.mx2 *.txt *.json *.jsonld *.html *.htm "
                                          "*.paprikarecipes *.paprikarecipe *.cook)"),
                           QStringLiteral("Все файлы (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ImportPaths(frame, dialog.selectedFiles());
}

void RecipeTransfer::ImportFolder(CChildFrame& frame)
{
    if (!frame.GetDocument())
        return;
    QFileDialog dialog(frame.window(), QStringLiteral("Импорт папки Cooklang"));
    FileDialogSetup::Apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The folder goes down the same way as a file, as a list of one path; telling the two apart is
    // left to ReadFiles.
    ImportPaths(frame, {dialog.selectedFiles().first()});
}

void RecipeTransfer::ImportPaths(CChildFrame& frame, const QStringList& paths)
{
    // The job fills outcome by reference and Finish reads it right after, which relies on Run
    // returning only when the job has ended. The document is changed in Finish, outside the job.
    RecipeImport::Outcome outcome;
    BackgroundWork work;
    const ProgressHook hook = work.Hook();
    FileWorkHost::Run(Caption(paths), work, [&] { outcome = RecipeImport::ReadFiles(paths, hook); }, true);
    Finish(frame, outcome);
}

void RecipeTransfer::ImportWebPage(CChildFrame& frame)
{
    if (!frame.GetDocument())
        return;
    // Created outside the loop so that the typed address outlives a failed attempt. Outcome and
    // work are created inside it, so that no problem or cancelled state carries over to the next
    // try.
    WebAddressDialog dialog(frame.window());
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QUrl url = dialog.Url();
        RecipeImport::Outcome outcome;
        BackgroundWork work;
        const ProgressHook hook = work.Hook();
        FileWorkHost::Run(QStringLiteral("Загрузка %1").arg(url.toDisplayString()), work,
                          [&] { outcome = RecipeImport::ReadPage(url, hook); }, true);
        // A page that gave nothing is said in the dialog, which comes back
        // with the address as typed, to be mended or tried again.
        if (!outcome.cancelled && outcome.recipes == 0 && !outcome.problems.empty()) {
            // Only the first problem is shown, its lines joined into one text.
            dialog.ShowError(outcome.problems.front().lines.join(QLatin1Char('\n')));
            continue;
        }
        // Also reached after a cancel, where Finish does nothing, and for a page that gave recipes
        // along with problems, which Finish imports and then reports.
        Finish(frame, outcome);
        return;
    }
}

void RecipeTransfer::Finish(CChildFrame& frame, RecipeImport::Outcome& outcome)
{
    CTarvelDoc* doc = frame.GetDocument();
    if (!doc || outcome.cancelled)
        return;
    QWidget* parent = frame.window();
    if (!outcome.books.empty()) {
        CollectionModel* model = doc->GetModel();
        // Taken before the books are moved into the step, which leaves nothing to ask afterwards.
        // Selecting it below counts on the step putting this same node into the model, not a copy.
        RcpBookNode* first = outcome.books.front().get();
        // A refused step ends the whole call, so the problems found while reading are not shown
        // either.
        if (!doc->PushStep(std::make_unique<ImportStep>(model->Edit(), std::move(outcome.books)))) {
            AfxMessageBox(QStringLiteral("The collection is busy; nothing was imported."), MB_OK, parent);
            return;
        }
        // Must follow the push: the model has an index for the book only once the step has put it
        // there.
        frame.GetTreePane()->SelectItem(model->IndexOfBook(first));
    }
    if (outcome.problems.empty())
        return;
    // A single file or page that gave nothing says so plainly.
    const RecipeImport::Problems& first = outcome.problems.front();
    // One problem of one line with no recipes fits a message box. Two failed files, or one failure
    // beside 5 imported recipes, go to the report dialog instead.
    if (outcome.recipes == 0 && outcome.problems.size() == 1 && first.lines.size() == 1) {
        AfxMessageBox(QStringLiteral("%1: %2").arg(first.where, first.lines.first()), MB_OK, parent);
        return;
    }
    ImportReport report(outcome.Summary(), outcome.Report(), parent);
    report.exec();
}

void RecipeTransfer::ExportMealMaster(CChildFrame& frame)
{
    ExportSelection(frame, QStringLiteral("Экспорт в Meal-Master"),
                    {QStringLiteral("Файлы Meal-Master (*.mmf)"), QStringLiteral("Все файлы (*)")}, QStringLiteral("mmf"),
                    [](QIODevice& device, const RcpBookList& books, const QString& path) {
                        // The encoding is worked out from the books being written, so a selected
                        // recipe may get a different one than its whole collection would.
                        const auto page = CodePage::Named(DefaultMealMasterEncoding(books));
                        WriteCollectionMealMaster(device, books, *page, path);
                    });
}

void RecipeTransfer::ExportJsonLd(CChildFrame& frame)
{
    ExportSelection(frame, QStringLiteral("Экспорт в schema.org (JSON-LD)"),
                    {QStringLiteral("Файлы JSON-LD (*.jsonld *.json)"), QStringLiteral("Все файлы (*)")},
                    QStringLiteral("jsonld"), [](QIODevice& device, const RcpBookList& books, const QString& path) {
                        WriteCollectionJsonLd(device, books, path);
                    });
}

void RecipeTransfer::ExportSelection(CChildFrame& frame, const QString& caption, const QStringList& filters,
                                     const QString& suffix, const SelectionWriter& write)
{
    CTarvelDoc* doc = frame.GetDocument();
    if (!doc)
        return;
    // Ended before the file dialog takes the focus, which would end them too.
    CTarvelDoc::RecordsHold hold(*doc);
    // Must outlive the job, since books refers to it whenever something is selected.
    RcpBookList copy;
    QString name;
    const RcpBookList& books = ExportedBooks(frame, copy, name);
    const QString path = AskExportPath(frame.window(), caption, filters, suffix, name);
    if (path.isEmpty())
        return;
    bool stopIcon = false;
    QString error;
    BackgroundWork work;
    // Passed as not cancellable, so no progress hook is needed. WriteFile hands failures back as
    // text, and an empty error means the file was written.
    FileWorkHost::Run(QStringLiteral("Сохранение %1").arg(QFileInfo(path).fileName()), work, [&] {
        error = TextFileExport::WriteFile(path, [&](QIODevice& device) { write(device, books, path); }, &stopIcon);
    }, false);
    if (!error.isEmpty())
        AfxMessageBox(QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), error),
                      MB_OK | (stopIcon ? MB_ICONSTOP : 0u), frame.window());
}

void RecipeTransfer::ExportMarkdown(CChildFrame& frame)
{
    ExportSelectionToFolder(frame, QStringLiteral("Экспорт в Markdown"),
                            [](ExportFolder& folder, const RcpBookList& books, const QString& name,
                               const ProgressHook& progress) {
                                MarkdownExportSink sink(folder, name);
                                // Gives the sink a way to have the same books sent to another
                                // sink, apart from the main pass below. It is set before
                                // SendCollection, and Finish comes last, once everything has been
                                // sent.
                                sink.LinkRecipes([&books](CollectionSink& to) { SendCollection(books, to); });
                                sink.SetProgressHook(progress, CountAll(books));
                                SendCollection(books, sink);
                                sink.Finish();
                            });
}

void RecipeTransfer::ExportWebBook(CChildFrame& frame)
{
    // Read here, before the job starts, and captured by value, so the worker thread does not touch
    // the application's settings.
    const QString css = SectionCss::FromSettings(GetAppSettings());
    ExportSelectionToFolder(frame, QStringLiteral("Экспорт веб-книги"),
                            [css](ExportFolder& folder, const RcpBookList& books, const QString& name,
                                  const ProgressHook& progress) {
                                WebBookExportSink sink(folder, name, css);
                                sink.LinkRecipes([&books](CollectionSink& to) { SendCollection(books, to); });
                                sink.SetProgressHook(progress, CountAll(books));
                                SendCollection(books, sink);
                                sink.Finish();
                            });
}

void RecipeTransfer::ExportSelectionToFolder(CChildFrame& frame, const QString& caption, const FolderWriter& write)
{
    CTarvelDoc* doc = frame.GetDocument();
    if (!doc)
        return;
    // Taken before the selection is read and kept to the end of the method, because without a
    // selection the job reads the document's own list.
    CTarvelDoc::RecordsHold hold(*doc);
    RcpBookList copy;
    QString name;
    const RcpBookList& books = ExportedBooks(frame, copy, name);
    const QString path = AskExportFolder(frame.window(), caption, name);
    if (path.isEmpty())
        return;
    QString error;
    BackgroundWork work;
    const ProgressHook hook = work.Hook();
    FileWorkHost::Run(QStringLiteral("Сохранение %1").arg(QFileInfo(path).fileName()), work, [&] {
        // Exceptions are turned into text inside the job, so they do not come out of Run. The
        // folder is local to the try block, so a failing writer skips Commit and the folder object
        // is destroyed before the handler runs.
        try {
            ExportFolder folder(path);
            write(folder, books, name, hook);
            folder.Commit();
        } catch (const FileException& e) {
            error = DescribeFileError(e);
        } catch (...) {
            // Stopping the work is the user's own choice: error stays empty and no message
            // follows.
            if (!WasCancelled(std::current_exception()))
                error = DescribeSaveFailure(std::current_exception());
        }
    }, true);
    if (!error.isEmpty())
        AfxMessageBox(error, MB_OK | MB_ICONSTOP, frame.window());
}
