#pragma once

class QFileDialog;

// What every file dialog of the program shares: the toolkit's own dialog,
// whose list learns nothing of a file but its name and kind.
class FileDialogSetup
{
public:
    // Call right after making the dialog, before it is given a folder.
    static void Apply(QFileDialog& dialog);
};
