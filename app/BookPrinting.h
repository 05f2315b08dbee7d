#pragma once

#include <memory>

class CChildFrame;
class RcpBook;

// The printed cookbook from the window: the tree's selected book or chapter,
// the book of a selected recipe, or the whole collection when nothing is
// selected, printed through the print dialog or written as a PDF file.
class BookPrinting
{
public:
    static void Print(CChildFrame& frame);
    static void ExportPdf(CChildFrame& frame);

    // A copy of what the frame's selection prints, so that the job keeps its
    // own records while it runs; null without a document.
    static std::unique_ptr<RcpBook> SelectedRoot(const CChildFrame& frame);
};
