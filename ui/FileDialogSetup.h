#pragma once

class QFileDialog;

// What every file dialog of the program shares: the toolkit's own dialog,
// whose list learns nothing of a file but its name and kind, and shows its
// types, sizes and times in Russian, in columns wide enough for them.
class FileDialogSetup
{
public:
    // Call right after making the dialog, before it is given a folder.
    static void Apply(QFileDialog& dialog);
};
