/*
 * Gives a dialog's controls their keyboard letters in repeated passes over its whole widget tree.
 * A pass runs at installation, on each show of the dialog and whenever a tab widget that existed
 * at installation changes page, which is how controls made later get included. No list of letters
 * is kept between passes: each one reads the marks back from the texts themselves, so running it
 * again changes nothing already marked.
 */
#include "ui/DialogMnemonics.h"

#include "res/MnemonicPicker.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

void DialogMnemonics::Install(QWidget* dialog)
{
    // Not a leak: the dialog becomes the QObject parent and deletes this object with itself.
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
    // Catches controls added between installation and showing.
    if (watched == m_pDialog && event->type() == QEvent::Show)
        Assign();
    // The event is only observed; returning true would keep the dialog from handling its own show.
    return false;
}

void DialogMnemonics::Assign()
{
    const QList<QTabWidget*> tabWidgets = m_pDialog->findChildren<QTabWidget*>();
    QList<QWidget*> buttons;
    for (QAbstractButton* button : m_pDialog->findChildren<QAbstractButton*>())
        buttons << button;
    // A label that names a field takes the field's letter.
    for (QLabel* label : m_pDialog->findChildren<QLabel*>())
        if (label->buddy())
            buttons << label;
    // The cast holds because the list contains only buttons and labels; another widget kind added
    // above would need its own branch here and in setText.
    const auto textOf = [](QWidget* w) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        return button ? button->text() : static_cast<QLabel*>(w)->text();
    };
    const auto setText = [](QWidget* w, const QString& text) {
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(text);
        else
            static_cast<QLabel*>(w)->setText(text);
    };
    // Letters already given are kept; the rest pick from what is left, tabs
    // first, then the buttons in the order they were made.
    MnemonicPicker letters;
    // Both collecting loops must finish before any letter is picked, or a new tab could take one
    // that a button further on already carries. Mark is called here for its effect on letters, so
    // its result is dropped.
    for (QTabWidget* tabs : tabWidgets)
        for (int i = 0; i < tabs->count(); ++i)
            if (!MnemonicPicker::MarkedLetter(tabs->tabText(i)).isNull())
                letters.Mark(tabs->tabText(i));
    for (QWidget* button : buttons)
        if (!MnemonicPicker::MarkedLetter(textOf(button)).isNull())
            letters.Mark(textOf(button));
    for (QTabWidget* tabs : tabWidgets)
        for (int i = 0; i < tabs->count(); ++i)
            if (MnemonicPicker::MarkedLetter(tabs->tabText(i)).isNull())
                tabs->setTabText(i, letters.Mark(MnemonicPicker::Plain(tabs->tabText(i))));
    // Controls without text, such as buttons showing only an icon, are passed over and use up no
    // letter.
    for (QWidget* button : buttons)
        if (MnemonicPicker::MarkedLetter(textOf(button)).isNull() && !textOf(button).isEmpty())
            setText(button, letters.Mark(MnemonicPicker::Plain(textOf(button))));
}
