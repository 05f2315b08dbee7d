#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class PageSetup;
class QPrinter;
class QTextDocument;
class RecipePager;

// Print, print preview and page setup of a recipe pane, on the
// application's printer.
class RecipePrinting
{
public:
    enum Prompt { AskFirst, WithoutAsking };

    // What a command prints: the text a pane shows, its title and its page
    // setup. The text and the setup belong to the pane, which may close while
    // a dialog is open: nothing is touched once it has gone.
    struct Source {
        QPointer<QWidget> pane;
        const QTextDocument* text;
        QString title;
        PageSetup* setup;
    };

    // The print dialog first (all pages or a range, never a selection), or
    // straight onto the printer as it is set up.
    static void Print(const Source& source, Prompt prompt);
    // The pages on the screen, with the margins drawn in; its Print button
    // leaves the preview and prints.
    static void Preview(const Source& source);
    // Margins in the units of the settings, and the printer's paper; OK keeps
    // them for this pane and for panes made later.
    static void RunPageSetup(const Source& source);

    // Called before each page (1-based) goes out; false cancels the job.
    using PageHook = std::function<bool(int page)>;
    // Prints the pages the printer's range asks for (all by default), each as
    // many times as the printer cannot copy by itself. False when the job
    // could not start or was cancelled.
    static bool PrintPages(QPrinter& printer, const RecipePager& pager, const PageHook& beforePage = {});

private:
    static void RunJob(QPrinter& printer, const RecipePager& pager, const QString& title, QWidget* parent);
};
