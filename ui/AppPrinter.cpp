#include "ui/AppPrinter.h"

#include <QCoreApplication>
#include <QPrinter>

static QPrinter* s_pPrinter = nullptr;

static void ReleaseAppPrinter()
{
    delete s_pPrinter;
    s_pPrinter = nullptr;
}

QPrinter& GetAppPrinter()
{
    if (!s_pPrinter) {
        s_pPrinter = new QPrinter(QPrinter::HighResolution);
        // The printer's engine needs the print support plugins, which go
        // with the application; the printer must not outlive it.
        qAddPostRoutine(ReleaseAppPrinter);
    }
    return *s_pPrinter;
}
