/*
 * Runs the pane's print, preview and page setup commands, all against one shared QPrinter whose
 * range and page layout carry over from one command to the next. Print and Preview each lay the
 * text out in a RecipePager of their own, and a print job then passes through RunJob to
 * PrintPages, which calls back before each sheet so the progress window can update and cancel.
 * Dialogs run nested event loops in which the pane can close, so the pane pointer is tested again
 * after each one, before the text or setup is used.
 */
#include "recipeview/RecipePrinting.h"

#include "ui/AppPrinter.h"
#include "settings/AppSettings.h"
#include "ui/MessageBox.h"
#include "recipeview/PageGeometry.h"
#include "recipeview/PrintPreviewDialog.h"
#include "recipeview/PrintProgressDialog.h"
#include "recipeview/RecipePager.h"
#include "recipeview/PageSetup.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// The four fields hold margin widths here, not the corners of a rectangle.
RECT ToRect(const QMargins& m)
{
    return RECT{m.left(), m.top(), m.right(), m.bottom()};
}

} // namespace

bool RecipePrinting::PrintPages(QPrinter& printer, const RecipePager& pager, const PageHook& beforePage)
{
    int first = 0;
    int last = pager.PageCount() - 1;
    // Pages from the printer are 1-based. From 3 to 9 in a five-page text gives indexes 2 to 4; an
    // end below the start, as in 3 to 0, prints page 3 alone.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = qMin(last, qMax(printer.toPage(), printer.fromPage()) - 1);
    }
    // A range that starts after the text has ended prints nothing.
    if (first > last)
        return true;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The pages are laid out from the sheet's corner, not from the edge of
    // what the printer can reach.
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect reachable = printer.pageRect(QPrinter::DevicePixel).toRect();
    // If the reachable area starts 100 pixels in, the origin moves by -100, so margins count from
    // the paper's edge; where the corners coincide nothing shifts.
    painter.translate(paper.topLeft() - reachable.topLeft());

    // A printer that makes copies itself gets each page once. Otherwise three copies of two pages
    // go out as 1 2 1 2 1 2 when collated (rounds), or 1 1 1 2 2 2 when not (repeats).
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    const int rounds = collate ? copies : 1;
    const int repeats = collate ? 1 : copies;
    bool firstSheet = true;
    for (int round = 0; round < rounds; ++round) {
        for (int page = first; page <= last; ++page) {
            for (int repeat = 0; repeat < repeats; ++repeat) {
                // Asked before newPage, and for repeated copies too, so a cancel never opens
                // another sheet.
                if (beforePage && !beforePage(page + 1)) {
                    printer.abort();
                    return false;
                }
                // Starting the painter already opened the first sheet; a new page here would leave
                // it blank.
                if (!firstSheet)
                    printer.newPage();
                firstSheet = false;
                pager.DrawPage(painter, page, false);
            }
        }
    }
    return painter.end();
}

void RecipePrinting::RunJob(QPrinter& printer, const RecipePager& pager, const QString& title, QWidget* parent)
{
    const QString where = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                         : printer.printerName();
    PrintProgressDialog progress(title, where, parent);
    progress.show();
    // Set by the hook, which runs only after the painter has begun. A false result with this unset
    // and no cancel therefore means the printer could not be started, the one case that gets a
    // message.
    bool started = false;
    const bool done = PrintPages(printer, pager, [&progress, &started](int page) {
        started = true;
        return progress.ShowPage(page);
    });
    progress.hide();
    if (!done && !started && !progress.WasCancelled())
        AfxMessageBox(LoadString(IDS_PRINT_START_FAILED), MB_OK, parent);
}

void RecipePrinting::Print(const Source& source, Prompt prompt)
{
    if (!source.pane)
        return;
    QPrinter& printer = GetAppPrinter();
    printer.setDocName(source.title);
    // Every job starts with all pages; only the dialog narrows that down.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    if (prompt == AskFirst) {
        QPrintDialog dialog(&printer, source.pane->window());
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                          | QAbstractPrintDialog::PrintShowPageSize);
        // How many pages there are shows only while printing.
        dialog.setMinMax(1, 65535);
        // Once the pane has gone, source.text and source.setup may dangle, so this test must come
        // before they are dereferenced.
        if (dialog.exec() != QDialog::Accepted || !source.pane)
            return;
    }
    // The job prints the text the pane shows now.
    const RecipePager pager(*source.text, printer, source.setup->Twips());
    RunJob(printer, pager, source.title, source.pane->window());
}

void RecipePrinting::Preview(const Source& source)
{
    if (!source.pane)
        return;
    QPrinter& printer = GetAppPrinter();
    printer.setDocName(source.title);
    bool print = false;
    {
        // The preview keeps a reference to the pager, so the pager is declared first and destroyed
        // last. Both are gone before Print lays the pages out afresh, as its dialog may change the
        // printer's settings.
        const RecipePager pager(*source.text, printer, source.setup->Twips());
        PrintPreviewDialog preview(pager, source.title, source.pane->window());
        print = preview.exec() == PrintPreviewDialog::PrintRequested;
    }
    if (print && source.pane)
        Print(source, AskFirst);
}

void RecipePrinting::RunPageSetup(const Source& source)
{
    if (!source.pane)
        return;
    AppSettings& settings = GetAppSettings();
    const int perInch = PageGeometry::DialogUnitsPerInch(settings.m_nUnits);
    const QPageLayout::Unit unit = perInch == 2540 ? QPageLayout::Millimeter : QPageLayout::Inch;
    // The dialog's spin boxes count millimetres or inches; ours count
    // hundredths or thousandths of them.
    const double scale = perInch == 2540 ? 100.0 : 1000.0;

    QPrinter& printer = GetAppPrinter();
    // The margins go onto the shared printer before the dialog opens, so the old layout is kept to
    // undo that.
    const QPageLayout before = printer.pageLayout();
    const QMargins shown = PageGeometry::ToDialogMargins(source.setup->Twips(), perInch);
    QPageLayout layout = before;
    // Set before the margins, which are read in the layout's current unit.
    layout.setUnits(unit);
    // Any margin goes: the layout is the program's own, not the printer's.
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(QMarginsF(shown.left() / scale, shown.top() / scale, shown.right() / scale,
                                shown.bottom() / scale));
    printer.setPageLayout(layout);

    QPageSetupDialog dialog(&printer, source.pane->window());
    if (dialog.exec() != QDialog::Accepted || !source.pane) {
        printer.setPageLayout(before);
        return;
    }
    const QMarginsF chosen = printer.pageLayout().margins(unit);
    // Rounding undoes the division above: 1905 hundredths went in as 19.05 mm and must come back
    // as 1905, even if the product falls just short.
    const QMargins entered(qRound(chosen.left() * scale), qRound(chosen.top() * scale),
                           qRound(chosen.right() * scale), qRound(chosen.bottom() * scale));
    const RECT margins = ToRect(PageGeometry::FromDialogMargins(entered, perInch));
    // The pane's own setup changes at once; the settings value is what a new pane starts from.
    source.setup->SetMargins(margins);
    settings.m_rectPageMargin = margins;
}
