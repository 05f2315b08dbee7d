#pragma once

#include <QObject>

class QWidget;

// Keeps the tabs, buttons and field labels (those with a buddy) of a dialog
// marked with keyboard letters, no two alike in the dialog. Pages that make
// their controls when first shown get theirs then; a letter once given
// stays. Lives as long as the dialog.
class DialogMnemonics : public QObject
{
    Q_OBJECT
public:
    // Call once the dialog's tabs exist.
    static void Install(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DialogMnemonics(QWidget* dialog);
    void Assign();

    QWidget* m_pDialog;
};
