/*
 * Turns the tree's selection in a window into a printed cookbook, an on-screen preview or a PDF
 * file. Print, Preview and ExportPdf each begin with SelectedRoot, which hands them a book of
 * their own to work from. Print and Preview then pass it through LayOut with the shared
 * application printer, while ExportPdf takes only the paper from that printer and writes through a
 * background job. Preview can end by calling Print, which starts over from the selection.
 */
#include "app/BookPrinting.h"

#include "app/ChildFrame.h"
#include "document/BackgroundWork.h"
#include "document/FileWorkHost.h"
#include "document/TarvelDoc.h"
#include "document/TextFileExport.h"
#include "storage/ArchiveException.h"
#include "storage/DocumentErrors.h"
#include "model/RcpBook.h"
#include "recipeview/CookbookPdf.h"
#include "recipeview/PrintPreviewDialog.h"
#include "recipeview/PrintProgressDialog.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "settings/AppSettings.h"
#include "tree/LeftView.h"
#include "ui/AppPrinter.h"
#include "ui/FileDialogSetup.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace {

QString BaseName(const QString& title)
{
    // Only the last suffix goes: "soups.old.tvl" gives "soups.old". A title such as ".tvl" would
    // leave nothing, so it is kept whole.
    const QString base = QFileInfo(title).completeBaseName();
    return base.isEmpty() ? title : base;
}

} // namespace

// The constructor of CookbookPages does the layout and calls back as it goes; the answer from
// ShowLayout is what lets it stop early. A layout that stopped part way is dropped here, so
// callers get either every page or null.
std::unique_ptr<CookbookPages> BookPrinting::LayOut(const RcpBook& root, QPrinter& printer,
                                                    PrintProgressDialog& progress)
{
    progress.show();
    // Laying out a big book takes a while: the dialog answers meanwhile.
    auto pages = std::make_unique<CookbookPages>(root, printer, CookbookPages::OptionsFrom(GetAppSettings()), [&progress](int done, int total) {
        return progress.ShowLayout(done, total);
    });
    if (!pages->IsComplete())
        return nullptr;
    return pages;
}

std::unique_ptr<RcpBook> BookPrinting::SelectedRoot(const CChildFrame& frame)
{
    const CTarvelDoc* doc = frame.GetDocument();
    if (!doc)
        return nullptr;
    QModelIndex item = frame.GetTreePane()->GetSelectedItem();
    // A recipe prints with the book or chapter it is in.
    if (item.isValid() && CLeftView::GetRecipeRecord(item))
        item = item.parent();
    // An invalid index, or one with no book record behind it, falls through to the whole
    // collection.
    if (const RcpBookNode* book = item.isValid() ? CLeftView::GetBookRecord(item) : nullptr) {
        auto root = std::make_unique<RcpBook>();
        root->CopyContentsFrom(*book);
        return root;
    }
    return CookbookPdf::WholeCollection(doc->m_books, BaseName(doc->GetTitle()));
}

void BookPrinting::Print(CChildFrame& frame)
{
    const std::unique_ptr<RcpBook> root = SelectedRoot(frame);
    if (!root)
        return;
    QPrinter& printer = GetAppPrinter();
    printer.setDocName(root->m_strName);
    // The printer outlives this job, so a page range left from an earlier printing is cleared
    // before the dialog shows it.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    QPrintDialog dialog(&printer, frame.window());
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, 65535);
    if (dialog.exec() != QDialog::Accepted)
        return;

    // Read only after the dialog is accepted, because the user may have switched printer or chosen
    // a PDF file there.
    const QString where = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                         : printer.printerName();
    PrintProgressDialog progress(root->m_strName, where, frame.window());
    const std::unique_ptr<CookbookPages> pages = LayOut(*root, printer, progress);
    if (!pages)
        return;
    // Pages count from 0 here and from 1 in the dialog: 3 to 5 of a 10-page book gives first 2 and
    // last 4. An end before the start, such as 5 to 2, prints page 5 alone.
    int first = 0;
    int last = pages->PageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = qMin(last, qMax(printer.toPage(), printer.fromPage()) - 1);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        progress.hide();
        AfxMessageBox(LoadString(IDS_PRINT_START_FAILED), MB_OK, frame.window());
        return;
    }
    // The pages are laid out from the sheet's corner, not from the edge of
    // what the printer can reach.
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect reachable = printer.pageRect(QPrinter::DevicePixel).toRect();
    // With a reachable area starting at (100, 100) and the paper at (0, 0), the origin moves by
    // (-100, -100), back to the sheet's corner.
    painter.translate(paper.topLeft() - reachable.topLeft());
    for (int page = first; page <= last; ++page) {
        if (!progress.ShowPage(page + 1)) {
            printer.abort();
            return;
        }
        // The painter's begin has already opened the first sheet; a new page before it would put
        // out a blank one.
        if (page > first)
            printer.newPage();
        pages->DrawPage(painter, page, false);
    }
    painter.end();
}

void BookPrinting::Preview(CChildFrame& frame)
{
    const std::unique_ptr<RcpBook> root = SelectedRoot(frame);
    if (!root)
        return;
    QPrinter& printer = GetAppPrinter();
    printer.setDocName(root->m_strName);
    bool print = false;
    {
        // The preview refers to these pages, so they are declared outside it and outlive it. The
        // progress dialog's own block closes it before the preview opens, and the outer block
        // frees the pages before Print makes its own layout.
        std::unique_ptr<CookbookPages> pages;
        {
            PrintProgressDialog progress(root->m_strName, printer.printerName(), frame.window(),
                                         QStringLiteral("Просмотр"));
            pages = LayOut(*root, printer, progress);
        }
        if (!pages)
            return;
        PrintPreviewDialog preview(*pages, root->m_strName, frame.window());
        print = preview.exec() == PrintPreviewDialog::PrintRequested;
    }
    if (print)
        Print(frame);
}

void BookPrinting::ExportPdf(CChildFrame& frame)
{
    const std::unique_ptr<RcpBook> root = SelectedRoot(frame);
    if (!root)
        return;
    QFileDialog dialog(frame.window(), QStringLiteral("Экспорт в PDF"));
    FileDialogSetup::Apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("Все файлы (*)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(root->m_strName + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();

    // Settings and paper are collected before the job starts, so the job works from this copy of
    // the options.
    CookbookPages::Options options = CookbookPages::OptionsFrom(GetAppSettings());
    // The paper the book prints on.
    options.paper = GetAppPrinter().pageLayout();
    options.author = CookbookPdf::UserName();
    bool stopIcon = false;
    bool cancelled = false;
    QString error;
    BackgroundWork work;
    const ProgressHook hook = work.Hook();
    // The job has its own copy of the records; the window stays as it is.
    const TextFileExport::Writer write = [&](QIODevice& device) {
        // A false result means the writing was stopped. The exception carries that out through
        // WriteFile, and the flag lets the end of ExportPdf tell a cancel, which shows no message,
        // from a real failure.
        if (!CookbookPdf::Write(device, *root, options, [&hook](int done, int total) { return hook(done, total); })) {
            cancelled = true;
            throw ArchiveException(ArchiveException::cancelled);
        }
    };
    FileWorkHost::Run(QStringLiteral("Сохранение %1").arg(QFileInfo(path).fileName()), work,
                      [&] { error = TextFileExport::WriteFile(path, write, &stopIcon); }, true);
    if (cancelled || error.isEmpty())
        return;
    AfxMessageBox(error, MB_OK | (stopIcon ? MB_ICONSTOP : 0u), frame.window());
}
