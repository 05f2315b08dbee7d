#pragma once

#include "settings/CharFormat.h"
#include "edit/CharRange.h"

#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>

class QMenu;

// The text field of a recipe page. It shows every character in the field's
// default format (the section's font): pasted or dropped text arrives as plain
// text and the whole text is given that format again, so no outside
// formatting ever shows or reaches the recipe. A paste can be undone as a
// whole, and a second undo brings it back. Typing, pasting and dropping stop
// at 32,767 characters; a longer text set by the page is kept whole.
class CRecipeEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CRecipeEdit(QWidget* parent = nullptr);
    ~CRecipeEdit() override;

    // One line (the name): no wrapping, Enter is left to the dialog, and
    // pasted line breaks become spaces.
    void SetOneLine(bool bOneLine);
    bool IsOneLine() const { return m_bOneLine; }
    // Height that shows one line of the default format with the frame.
    int OneLineHeight() const;

    // The whole text with "\r\n" line breaks; a text the field still shows as
    // SetText left it comes back exactly as it was given, whatever its breaks.
    QString GetText() const;
    // Replaces the whole text; the field starts unmodified with nothing to undo.
    void SetText(const QString& strText);

    // The field's default character format: the whole text takes it at once.
    // Not an edit: it leaves the undo history empty and the field unmodified.
    void SetDefaultCharFormat(const CHARFORMAT& cf);
    QTextCharFormat GetDefaultCharFormat() const { return m_cfDefault; }

    // Selection as first and end positions. An end of -1 means the end of the
    // text (0 to -1 selects all); a first of -1 leaves just the caret at the end.
    CHARRANGE GetSel() const;
    void SetSel(CHARRANGE cr);
    void SetSel(int nFirst, int nEnd) { SetSel(CHARRANGE{nFirst, nEnd}); }
    int GetTextLength() const;

    // Commands of the field's context menu.
    void OnEditUndo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditClear();
    void OnEditSelectAll();
    // Runs one of the menu's command ids; returns false for an id it does not know.
    bool OnCommand(int nID);

    // Where "Вставить ссылку на рецепт..." finds the recipes it offers; the
    // menu has the entry, at its end, only in a field of several lines that
    // has a source.
    using LinkCandidates = std::function<QStringList(const QString& typed, int max)>;
    void SetLinkCandidates(LinkCandidates candidates) { m_linkCandidates = std::move(candidates); }
    // Asks for a recipe and puts a link [[Name]] to it in place of the selection.
    void OnInsertRecipeLink();

    // The context menu with its items grayed for the field's present state.
    // The caller owns it; the items run their commands on this field.
    QMenu* CreateContextMenu();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // What a cut, a copy or a drag takes along: the toolkit's own plain text
    // would turn no-break spaces into spaces.
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    LinkCandidates m_linkCandidates;
    // Plain text out of whatever the clipboard or a drop offers.
    QString PlainTextOf(const QMimeData* source) const;
    // Characters the user may still bring in, in place of the selection.
    int RoomLeft() const;
    // The whole text and every paragraph's own format take the default format.
    void ApplyDefaultFormat(QTextCursor& cursor) const;
    // The whole text in the field's own form, paragraph breaks as U+2029.
    QString RawText() const;

    QTextCharFormat m_cfDefault;
    bool m_bOneLine = false;
    QString m_strSet;      // the text SetText was given
    QString m_strSetField; // and the field's own form of it
    QString m_strSaved;    // whole text just before the last paste
    CHARRANGE m_crSaved;   // selection just before the last paste
};
