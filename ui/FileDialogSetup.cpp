#include "ui/FileDialogSetup.h"

#include "ui/FileKindIconProvider.h"

#include <QFileDialog>

void FileDialogSetup::Apply(QFileDialog& dialog)
{
    // One provider for all dialogs; a dialog does not own the one it is given.
    static FileKindIconProvider provider;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&provider);
}
