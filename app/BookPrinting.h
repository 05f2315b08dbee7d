#pragma once

#include "recipeview/CookbookPages.h"

#include <memory>

class PrintProgressDialog;
class QPrinter;

class CChildFrame;
class RcpBook;

// The printed cookbook from the window: the tree's selected book or chapter,
// the book of a selected recipe, or the whole collection when nothing is
// selected, printed through the print dialog, shown in the print preview or
// written as a PDF file.
class BookPrinting
{
public:
    static void Print(CChildFrame& frame);
    // Print goes on from the preview's Print button.
    static void Preview(CChildFrame& frame);
    static void ExportPdf(CChildFrame& frame);

    // A copy of what the frame's selection prints, so that the job keeps its
    // own records while it runs; null without a document.
    static std::unique_ptr<RcpBook> SelectedRoot(const CChildFrame& frame);
private:
    // Lays out root's pages for the printer, showing how far in progress;
    // null when the user cancelled.
    static std::unique_ptr<CookbookPages> LayOut(const RcpBook& root, QPrinter& printer, PrintProgressDialog& progress);
};
