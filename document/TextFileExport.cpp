/*
 * Asks for a text file name and writes the file through a background worker. Run joins AskPath and
 * Write; Write wraps the caller's writer with a progress hook and passes WriteFile to
 * FileWorkHost. WriteFile turns a failed write into a text for the user, where an empty text means
 * success, so Write decides between result, message box and silence from that text and two flags.
 */
#include "document/TextFileExport.h"

#include "document/BackgroundWork.h"
#include "ui/FileDialogSetup.h"
#include "document/FileWorkHost.h"
#include "ui/MessageBox.h"
#include "storage/DocumentErrors.h"
#include "storage/FileException.h"
#include "storage/OutputFile.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

#include <QFileDialog>
#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

const QStringList kTextFilters = {QStringLiteral("Text Document(*.txt)"), QStringLiteral("All Files (*.*)")};

} // namespace

bool TextFileExport::Run(QWidget* parent, const QString& proposedName, const ProgressWriter& write)
{
    const QString path = AskPath(parent, proposedName);
    return !path.isEmpty() && Write(parent, path, write);
}

QString TextFileExport::AskPath(QWidget* parent, const QString& proposedName)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"));
    FileDialogSetup::Apply(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(kTextFilters);
    // Lower case: on this file system "TXT" would not match the filter.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool TextFileExport::Write(QWidget* parent, const QString& path, const ProgressWriter& write)
{
    // The lambdas below hold these locals by reference and fill them in, so FileWorkHost::Run must
    // not return before the work has ended.
    bool stopIcon = false;
    bool cancelled = false;
    QString error;
    // The window takes no input meanwhile, so the records stay as they are.
    BackgroundWork work;
    const ProgressHook hook = work.Hook();
    const Writer writeWithProgress = [&](QIODevice& device) {
        try {
            write(device, hook);
        } catch (...) {
            // WriteFile turns whatever the writer throws into a message, so a cancel has to be
            // noted here, before that happens. Throwing on keeps WriteFile from reaching Commit.
            cancelled = WasCancelled(std::current_exception());
            throw;
        }
    };
    FileWorkHost::Run(QStringLiteral("Сохранение %1").arg(QFileInfo(path).fileName()), work,
                      [&] { error = WriteFile(path, writeWithProgress, &stopIcon); }, true);
    // Nothing was committed: the old file, if any, is as it was.
    if (cancelled)
        return false;
    if (error.isEmpty())
        return true;
    AfxMessageBox(error, MB_OK | (stopIcon ? MB_ICONSTOP : 0u), parent);
    return false;
}

QString TextFileExport::WriteFile(const QString& path, const Writer& write, bool* stopIcon)
{
    if (stopIcon)
        *stopIcon = false;
    OutputFile file(path);
    QIODevice* device = nullptr;
    // Opening has its own try: a file that cannot be opened gives the fixed message with stopIcon
    // still false, unlike the write errors below.
    try {
        device = &file.Open();
    } catch (const FileException&) {
        return LoadString(IDS_CANNOT_WRITE_FILE);
    }
    try {
        write(*device);
        // Reached only when the writer has returned normally. It shares the try with the writer,
        // so a failing commit is reported as a write error too.
        file.Commit();
    } catch (const FileException& e) {
        if (stopIcon)
            *stopIcon = true;
        return DescribeFileError(e);
    } catch (...) {
        if (stopIcon)
            *stopIcon = true;
        return DescribeSaveFailure(std::current_exception());
    }
    return QString();
}

QString TextFileExport::NameFromTitle(const QString& title)
{
    // Only the last dot counts: "Soups.old.rcp" becomes "Soups.old.txt", and "Soups", with no dot,
    // becomes "Soups.txt".
    const int dot = title.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? title : title.left(dot)) + QStringLiteral(".txt");
}
