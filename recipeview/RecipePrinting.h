#pragma once

#include <QMargins>
#include <functional>

class CRecipeView;
class QPrinter;
class QWidget;
class RecipePager;

// Print, print preview and page setup of a recipe pane, on the
// application's printer.
class RecipePrinting
{
public:
    enum Prompt { AskFirst, WithoutAsking };

    // The print dialog first (all pages or a range, never a selection), or
    // straight onto the printer as it is set up.
    static void Print(CRecipeView& pane, Prompt prompt);
    // The pages on the screen, with the margins drawn in; its Print button
    // leaves the preview and prints.
    static void Preview(CRecipeView& pane);
    // Margins in the units of the settings, and the printer's paper; OK keeps
    // them for this pane and for panes made later.
    static void PageSetup(CRecipeView& pane);

    // Called before each page (1-based) goes out; false cancels the job.
    using PageHook = std::function<bool(int page)>;
    // Prints the pages the printer's range asks for (all by default), each as
    // many times as the printer cannot copy by itself. False when the job
    // could not start or was cancelled.
    static bool PrintPages(QPrinter& printer, const RecipePager& pager, const PageHook& beforePage = {});

    static QMargins PaneMargins(const CRecipeView& pane);

private:
    static void RunJob(QPrinter& printer, const RecipePager& pager, const QString& title, QWidget* parent);
};
