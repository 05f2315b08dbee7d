#include "edit/RecipeEdit.h"

#include "edit/RecipeLinkDlg.h"

#include "edit/FieldText.h"
#include "res/CommandIds.h"
#include "res/MenuTables.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

namespace {

// Every character attribute: bold, italic, underline, strike-out, protected,
// size, colour, face, offset and character set.
constexpr quint32 kAllCharAttributes = 0xF800001F;

constexpr int kContextMenu = 112;

// The most characters the user can bring into a field by typing, pasting or
// dropping. A longer text put in by the page stays whole.
constexpr int kTextLimit = 32767;

// The start of text that fits in nRoom characters, never half a surrogate pair.
QString FitText(const QString& str, int nRoom)
{
    if (str.size() <= nRoom)
        return str;
    qsizetype n = qMax(nRoom, 0);
    if (n > 0 && str.at(n - 1).isHighSurrogate())
        --n;
    return str.left(n);
}

} // namespace

CRecipeEdit::CRecipeEdit(QWidget* parent)
    : QTextEdit(parent)
{
    // Text from the clipboard or a drop always arrives plain (insertFromMimeData).
    setAcceptRichText(false);
    // As in any dialog field, Tab moves on to the next control.
    setTabChangesFocus(true);
}

CRecipeEdit::~CRecipeEdit() = default;

void CRecipeEdit::SetOneLine(bool bOneLine)
{
    m_bOneLine = bOneLine;
    setLineWrapMode(bOneLine ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(bOneLine ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int CRecipeEdit::OneLineHeight() const
{
    const QFontMetrics fm(document()->defaultFont());
    return fm.lineSpacing() + int(2 * document()->documentMargin()) + 2 * frameWidth();
}

QString CRecipeEdit::RawText() const
{
    return document()->toRawText();
}

QString CRecipeEdit::GetText() const
{
    const QString raw = RawText();
    return raw == m_strSetField ? m_strSet : FieldToRecipeText(raw);
}

void CRecipeEdit::SetText(const QString& strText)
{
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false); // also drops the old history
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    all.insertText(RecipeToFieldText(strText), m_cfDefault);
    all.select(QTextCursor::Document);
    ApplyDefaultFormat(all);
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    m_strSet = strText;
    m_strSetField = RawText();
    QTextCursor caret(doc);
    setTextCursor(caret);
}

void CRecipeEdit::SetDefaultCharFormat(const CHARFORMAT& cf)
{
    // Effects and a raise outside the format's mask are not applied, just as
    // the recipe pane leaves them out; the field shows them plain.
    CHARFORMAT all = cf;
    all.dwEffects &= cf.dwMask | ~quint32(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED);
    if (!(cf.dwMask & CFM_OFFSET))
        all.yOffset = 0;
    all.dwMask = kAllCharAttributes;
    m_cfDefault = ToTextCharFormat(all);
    document()->setDefaultFont(ToFont(all));

    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    ApplyDefaultFormat(cursor);
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
}

void CRecipeEdit::ApplyDefaultFormat(QTextCursor& cursor) const
{
    cursor.setCharFormat(m_cfDefault);
    // Typing into an empty paragraph takes the paragraph's own format.
    cursor.setBlockCharFormat(m_cfDefault);
    // A paragraph format change alone leaves a one-paragraph text unlaid-out,
    // so the field would show nothing until the next edit.
    QTextDocument* doc = cursor.document();
    doc->markContentsDirty(0, doc->characterCount());
}

CHARRANGE CRecipeEdit::GetSel() const
{
    const QTextCursor c = textCursor();
    return CHARRANGE{qint32(c.selectionStart()), qint32(c.selectionEnd())};
}

int CRecipeEdit::GetTextLength() const
{
    return document()->characterCount() - 1; // the document's closing paragraph mark
}

void CRecipeEdit::SetSel(CHARRANGE cr)
{
    const int nLength = GetTextLength();
    int nEnd = cr.cpMax < 0 || cr.cpMax > nLength ? nLength : cr.cpMax;
    int nFirst = cr.cpMin < 0 ? nEnd : qMin(int(cr.cpMin), nLength);
    if (nFirst > nEnd)
        nFirst = nEnd;
    QTextCursor c(document());
    c.setPosition(nFirst);
    c.setPosition(nEnd, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString CRecipeEdit::PlainTextOf(const QMimeData* source) const
{
    if (!source)
        return {};
    QString str;
    if (source->hasText())
        str = source->text();
    if (str.isEmpty() && source->hasHtml())
        str = QTextDocumentFragment::fromHtml(source->html()).toPlainText();
    // Pictures come out of rich text as object marks; only the words are wanted.
    str.remove(QChar::ObjectReplacementCharacter);
    str = RecipeToFieldText(str);
    return m_bOneLine ? ToOneLine(str) : str;
}

int CRecipeEdit::RoomLeft() const
{
    const QTextCursor c = textCursor();
    return kTextLimit - (GetTextLength() - (c.selectionEnd() - c.selectionStart()));
}

QMimeData* CRecipeEdit::createMimeDataFromSelection() const
{
    const std::unique_ptr<QMimeData> rich(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    if (rich) {
        for (const QString& format : rich->formats())
            data->setData(format, rich->data(format));
    }
    data->setText(FieldToPlainText(textCursor().selectedText()));
    return data;
}

bool CRecipeEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source && ((source->hasText() && !source->text().isEmpty()) || source->hasHtml());
}

void CRecipeEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly())
        return;
    const QString str = FitText(PlainTextOf(source), RoomLeft());
    if (str.isEmpty())
        return;
    QTextCursor c = textCursor();
    c.insertText(str, m_cfDefault);
    setTextCursor(c);
    ensureCursorVisible();
}

void CRecipeEdit::OnEditPaste()
{
    if (isReadOnly())
        return;
    m_crSaved = GetSel();
    m_strSaved = RawText();

    QTextCursor r = textCursor();
    r.beginEditBlock();
    const QString str = FitText(PlainTextOf(QGuiApplication::clipboard()->mimeData()), RoomLeft());
    if (!str.isEmpty())
        r.insertText(str, m_cfDefault);
    // Pasted text and old text alike take the field's own format.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    ApplyDefaultFormat(all);
    r.endEditBlock();

    setTextCursor(r);
    ensureCursorVisible();
    // An unmodified field tells the next undo that the last change was this paste.
    document()->setModified(false);
}

void CRecipeEdit::OnEditUndo()
{
    QTextDocument* doc = document();
    if (isReadOnly() || !doc->isUndoAvailable())
        return;
    if (doc->isModified()) {
        undo();
        return;
    }
    // The last change was a paste: put back the text from before it, as one
    // undoable change, so that the next undo brings the paste back.
    QTextCursor all(doc);
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    all.insertText(m_strSaved, m_cfDefault);
    all.select(QTextCursor::Document);
    ApplyDefaultFormat(all);
    all.endEditBlock();
    SetSel(m_crSaved);
    ensureCursorVisible();
}

void CRecipeEdit::OnEditCut()
{
    cut();
}

void CRecipeEdit::OnEditCopy()
{
    copy();
}

void CRecipeEdit::OnEditClear()
{
    if (isReadOnly())
        return;
    QTextCursor c = textCursor();
    c.removeSelectedText();
    setTextCursor(c);
}

void CRecipeEdit::OnEditSelectAll()
{
    SetSel(0, -1);
}

bool CRecipeEdit::OnCommand(int nID)
{
    switch (nID) {
    case ID_EDIT_UNDO: OnEditUndo(); return true;
    case ID_EDIT_CUT: OnEditCut(); return true;
    case ID_EDIT_COPY: OnEditCopy(); return true;
    case ID_EDIT_PASTE: OnEditPaste(); return true;
    case ID_DELETE_ITEM: OnEditClear(); return true;
    case ID_EDIT_SELECT_ALL: OnEditSelectAll(); return true;
    default: return false;
    }
}

QMenu* CRecipeEdit::CreateContextMenu()
{
    const int nLength = GetTextLength();
    const CHARRANGE sel = GetSel();
    auto grayed = [&](int nID) {
        switch (nID) {
        case ID_EDIT_PASTE: return !canPaste();
        case ID_EDIT_UNDO: return !document()->isUndoAvailable();
        case ID_EDIT_COPY:
        case ID_EDIT_CUT:
        case ID_DELETE_ITEM: return nLength == 0 || sel.cpMin == sel.cpMax;
        case ID_EDIT_SELECT_ALL: return nLength == 0 || (sel.cpMin == 0 && sel.cpMax == nLength);
        default: return false;
        }
    };

    auto* menu = new QMenu(this);
    for (const MenuItem& item : ContextMenu(kContextMenu).items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.Text());
        const int nID = item.id;
        action->setData(nID);
        action->setEnabled(!grayed(nID));
        connect(action, &QAction::triggered, this, [this, nID] { OnCommand(nID); });
    }
    if (m_linkCandidates && !m_bOneLine) {
        menu->addSeparator();
        QAction* link = menu->addAction(QStringLiteral("Вставить &ссылку на рецепт..."));
        link->setData(int(ID_INSERT_RECIPE_LINK));
        link->setEnabled(RoomLeft() > 4);
        connect(link, &QAction::triggered, this, [this] { OnInsertRecipeLink(); });
    }
    return menu;
}

void CRecipeEdit::OnInsertRecipeLink()
{
    const QPointer<CRecipeEdit> self(this);
    CRecipeLinkDlg dlg(m_linkCandidates, this);
    if (dlg.exec() != QDialog::Accepted || !self)
        return;
    const QString target = dlg.Target().simplified();
    if (target.isEmpty())
        return;
    const QString link = QStringLiteral("[[") + target + QStringLiteral("]]");
    if (link.size() > RoomLeft()) {
        QApplication::beep();
        return;
    }
    textCursor().insertText(link);
}

void CRecipeEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QPointer<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
    delete menu.data(); // already gone if the field went away meanwhile
    event->accept();
}

void CRecipeEdit::mousePressEvent(QMouseEvent* event)
{
    // The right button only opens the menu; it neither moves the caret nor
    // changes the selection.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

namespace {

enum class FieldKey { None, Paste, Undo };

FieldKey FieldKeyOf(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_V:
        return (mods & Qt::ControlModifier) ? FieldKey::Paste : FieldKey::None;
    case Qt::Key_Insert:
        return (mods & Qt::ShiftModifier) ? FieldKey::Paste : FieldKey::None;
    case Qt::Key_Z:
        return (mods & Qt::ControlModifier) ? FieldKey::Undo : FieldKey::None;
    default:
        return FieldKey::None;
    }
}

bool IsEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// How many characters the control's own handling of the key would type.
int TypedLength(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator))
        return 1;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() ? int(text.size()) : 0;
}

} // namespace

bool CRecipeEdit::event(QEvent* e)
{
    // Our keys belong to the field even where a window shortcut uses them.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (FieldKeyOf(key) != FieldKey::None || key->key() == Qt::Key_Insert) {
            e->accept();
            return true;
        }
    }
    return QTextEdit::event(e);
}

void CRecipeEdit::keyPressEvent(QKeyEvent* event)
{
    switch (FieldKeyOf(event)) {
    case FieldKey::Paste:
        OnEditPaste();
        event->accept();
        return;
    case FieldKey::Undo:
        OnEditUndo();
        event->accept();
        return;
    case FieldKey::None:
        break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        event->accept();
        return;
    }
    if (m_bOneLine && IsEnterKey(event)) {
        event->ignore(); // on to the dialog, whose default button is OK
        return;
    }
    if (const int nTyped = TypedLength(event); nTyped > 0 && !isReadOnly()) {
        const QTextCursor c = textCursor();
        // Overwriting replaces the character after the caret.
        const int nReplaced = overwriteMode() && !c.hasSelection() && !c.atBlockEnd() ? 1 : 0;
        if (nTyped > RoomLeft() + nReplaced) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void CRecipeEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString& commit = event->commitString();
    const int nRoom = RoomLeft() + event->replacementLength();
    if (commit.size() <= nRoom) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent fitted(event->preeditString(), event->attributes());
    fitted.setCommitString(FitText(commit, nRoom), event->replacementStart(), event->replacementLength());
    QTextEdit::inputMethodEvent(&fitted);
    event->accept();
}
