#pragma once

#include <QStringList>

class QFileDialog;
class QWidget;

// What every file dialog of the program shares: the toolkit's own dialog,
// whose list learns nothing of a file but its name and kind, and shows its
// types, sizes and times in Russian, in columns wide enough for them.
class FileDialogSetup
{
public:
    // Call right after making the dialog, before it is given a folder.
    static void Apply(QFileDialog& dialog);
    // The picture files the user chooses in a dialog of that title (one, or
    // several), shown first under kind ("Фото", "Картинки"); none when
    // cancelled.
    static QStringList ChoosePictures(QWidget* parent, const QString& title, const QString& kind, bool several);
};
