#include "ui/DialogMnemonics.h"

#include "res/MnemonicPicker.h"

#include <QAbstractButton>
#include <QEvent>
#include <QTabWidget>
#include <QWidget>

void DialogMnemonics::Install(QWidget* dialog)
{
    new DialogMnemonics(dialog);
}

DialogMnemonics::DialogMnemonics(QWidget* dialog) : QObject(dialog), m_pDialog(dialog)
{
    dialog->installEventFilter(this);
    // After the dialog's own handlers, which make a page's controls.
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
        connect(tabs, &QTabWidget::currentChanged, this, [this] { Assign(); });
    Assign();
}

bool DialogMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pDialog && event->type() == QEvent::Show)
        Assign();
    return false;
}

void DialogMnemonics::Assign()
{
    const QList<QTabWidget*> tabWidgets = m_pDialog->findChildren<QTabWidget*>();
    const QList<QAbstractButton*> buttons = m_pDialog->findChildren<QAbstractButton*>();
    // Letters already given are kept; the rest pick from what is left, tabs
    // first, then the buttons in the order they were made.
    MnemonicPicker letters;
    for (QTabWidget* tabs : tabWidgets)
        for (int i = 0; i < tabs->count(); ++i)
            if (!MnemonicPicker::MarkedLetter(tabs->tabText(i)).isNull())
                letters.Mark(tabs->tabText(i));
    for (QAbstractButton* button : buttons)
        if (!MnemonicPicker::MarkedLetter(button->text()).isNull())
            letters.Mark(button->text());
    for (QTabWidget* tabs : tabWidgets)
        for (int i = 0; i < tabs->count(); ++i)
            if (MnemonicPicker::MarkedLetter(tabs->tabText(i)).isNull())
                tabs->setTabText(i, letters.Mark(MnemonicPicker::Plain(tabs->tabText(i))));
    for (QAbstractButton* button : buttons)
        if (MnemonicPicker::MarkedLetter(button->text()).isNull() && !button->text().isEmpty())
            button->setText(letters.Mark(MnemonicPicker::Plain(button->text())));
}
