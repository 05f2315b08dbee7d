/*
 * Drives a recipe text field with real key, context menu and drop events and checks the text,
 * selection, clipboard and character format that come out. The tests put a text into a field with
 * a default format of its own, fill the clipboard, run a command by key or through OpenMenu, and
 * compare. OpenMenu works from a timer, because the menu runs an event loop of its own until it
 * closes. The clipboard is shared by all the tests, so init empties it first. Text is compared
 * with "\r\n" breaks, while positions and lengths count a break as one character.
 */
#include "edit/RecipeEdit.h"
#include "res/CommandIds.h"
#include "Typing.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QObject>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <memory>

// Qt Test runs the private slots as tests, in the order declared. A slot whose name ends in _data
// fills the table for the slot of the same name without the ending, which then runs once for each
// row.
class TestRecipeEdit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void pasteNormalisesFormat_data();
    void pasteNormalisesFormat();
    void pasteUndoSequence_data();
    void pasteUndoSequence();
    void undoAfterTypingTakesBackTyping();
    void undoWithNothingToUndo();
    void otherKeysKeepOwnBehaviour();
    void menuOrderAndGraying_data();
    void menuOrderAndGraying();
    void menuCommands();
    void cutAndCopyKeepTheText_data();
    void cutAndCopyKeepTheText();
    void textLimit();
    void formatOutsideMaskStaysPlain();
    void oneLineField();
};

namespace {

// The field's own format: nothing a pasted text would bring along by chance.
CHARFORMAT FieldFormat()
{
    CHARFORMAT cf;
    // The mask says which attributes count; formatOutsideMaskStaysPlain relies on underline and
    // offset being left out here. The height is in twentieths of a point, so 280 is 14 points, and
    // red is the low byte of the colour, so 0x00800000 is a blue.
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_SIZE | CFM_COLOR | CFM_FACE;
    cf.dwEffects = CFE_ITALIC;
    cf.yHeight = 280;
    cf.crTextColor = 0x00800000; // dark blue
    cf.szFaceName = QStringLiteral("DejaVu Serif");
    return cf;
}

// A null string leaves its format off the clipboard, while an empty one that is not null puts the
// format there with nothing in it. The row "empty plain text, picture in html" depends on this
// difference: it passes "" and not QString(), so the field finds plain text that is present but
// empty.
void SetClipboard(const QString& text, const QString& html = QString())
{
    auto* md = new QMimeData;
    if (!text.isNull())
        md->setText(text);
    if (!html.isNull())
        md->setHtml(html);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(md);
}

// Where a character's or a paragraph's format differs from the field's, or
// an empty string when the whole text is in the field's format.
QString ForeignFormat(const CRecipeEdit& edit)
{
    const QTextCharFormat def = edit.GetDefaultCharFormat();
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
        // A paragraph's own character format is checked apart from its text: an empty paragraph
        // has no fragments, so a format left behind there would show up in this test alone.
        if (b.charFormat() != def)
            return QStringLiteral("paragraph %1").arg(b.blockNumber());
        if (b.blockFormat().alignment() != Qt::AlignLeft || b.blockFormat().leftMargin() != 0)
            return QStringLiteral("paragraph layout %1").arg(b.blockNumber());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat() != def)
                return QStringLiteral("text \"%1\"").arg(it.fragment().text());
        }
    }
    return {};
}

struct MenuEntry {
    int id; // 0 for a separator
    bool enabled;
};

// Opens the field's context menu as a right click does, reads its entries
// and chooses the command nChoose (0: none).
QList<MenuEntry> OpenMenu(CRecipeEdit& edit, int nChoose = 0)
{
    QList<MenuEntry> entries;
    // Queued before the event is sent, so that it runs inside the menu's event loop, while
    // sendEvent below is still waiting. The entries are copied out as plain values, since the menu
    // and its actions may be gone by the time the caller reads them.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            const int id = a->isSeparator() ? 0 : a->data().toInt();
            entries.append({id, a->isEnabled()});
            if (nChoose && id == nChoose)
                chosen = a;
        }
        // The popup is closed before the command runs, so a command that works on the field or
        // opens something does so without a menu in the way.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    // A scroll area gets its mouse and context menu events through the viewport, so the event goes
    // there, with the position in viewport coordinates and again in screen coordinates for placing
    // the popup.
    const QPoint pos(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, edit.viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(edit.viewport(), &event);
    return entries;
}

// A field whose drag data the test can take, as a drag would.
class DragSourceEdit : public CRecipeEdit {
public:
    using CRecipeEdit::createMimeDataFromSelection;
};

// A shown field holding the given text. The default format is set before the text, so the text
// goes in with that format and ForeignFormat finds nothing to report until a test brings in
// something else. A null text gives an empty field.
struct Field {
    DragSourceEdit edit;
    explicit Field(const QString& text)
    {
        edit.SetDefaultCharFormat(FieldFormat());
        edit.SetText(text);
        edit.resize(300, 200);
        edit.show();
    }
};

// Takes the ways named in the "how" column. Any name other than the two key names goes through the
// context menu, so a new key needs a branch here, or its row would test the menu instead.
void Paste(CRecipeEdit& edit, const QString& how)
{
    if (how == QLatin1String("ctrl+v"))
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    else if (how == QLatin1String("shift+insert"))
        QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
    else
        OpenMenu(edit, ID_EDIT_PASTE);
}

} // namespace

// Qt Test calls this before each test function and each data row. Rows with an empty "clipboard"
// column, and the paste that must bring nothing, count on it.
void TestRecipeEdit::init()
{
    QGuiApplication::clipboard()->clear();
}

// A null text or html means that the format is missing from the clipboard. The caret column is the
// position right after the pasted text: inserted at 4, the five characters of ", Жир" end at 9,
// and ", Жир" with a break and "Соль", ten characters, end at 14.
void TestRecipeEdit::pasteNormalisesFormat_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");

    // Weight, colour, size and family all differ from FieldFormat, and the field's italic is
    // missing, so each attribute that slipped through would be noticed.
    const QString boldRed = QStringLiteral("<span style=\"font-weight:bold; color:#ff0000; font-size:30pt;"
                                           " font-family:Courier\">, Жир</span>");
    QTest::newRow("ctrl+v") << "ctrl+v" << QStringLiteral(", Жир") << boldRed << QStringLiteral("Мука, Жир, сахар") << 9;
    QTest::newRow("shift+insert") << "shift+insert" << QStringLiteral(", Жир") << boldRed
                                  << QStringLiteral("Мука, Жир, сахар") << 9;
    QTest::newRow("menu") << "menu" << QStringLiteral(", Жир") << boldRed << QStringLiteral("Мука, Жир, сахар") << 9;
    // Paragraphs of their own with a layout: only the words arrive.
    QTest::newRow("html only, two paragraphs")
        << "ctrl+v" << QString()
        << QStringLiteral("<p align=\"center\" style=\"margin-left:40px\"><i>, Жир</i></p><h1>Соль</h1>")
        << QStringLiteral("Мука, Жир\r\nСоль, сахар") << 14;
    QTest::newRow("plain with crlf") << "ctrl+v" << QStringLiteral(", Жир\r\nСоль") << QString()
                                     << QStringLiteral("Мука, Жир\r\nСоль, сахар") << 14;
    // Empty plain text beside rich text with a picture: the words, not the picture.
    QTest::newRow("empty plain text, picture in html")
        << "ctrl+v" << QStringLiteral("") << QStringLiteral("<img src=\"a.png\">, <b>Жир</b><img src=\"b.png\">")
        << QStringLiteral("Мука, Жир, сахар") << 9;
}

void TestRecipeEdit::pasteNormalisesFormat()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    Field f(QStringLiteral("Мука, сахар"));
    // The caret stands after "Мука", in the middle of the text, so both the text before the paste
    // and the text after it are checked for a changed format.
    f.edit.SetSel(4, 4);
    SetClipboard(text, html);
    Paste(f.edit, how);

    QCOMPARE(f.edit.GetText(), expected);
    QCOMPARE(ForeignFormat(f.edit), QString());
    QCOMPARE(f.edit.GetSel(), (CHARRANGE{caret, caret}));
    // Typing on goes on in the field's format too.
    Type(&f.edit, QStringLiteral("!"));
    QCOMPARE(ForeignFormat(f.edit), QString());
}

void TestRecipeEdit::pasteUndoSequence_data()
{
    QTest::addColumn<QString>("how"); // of undoing
    QTest::newRow("ctrl+z") << "ctrl+z";
    QTest::newRow("ctrl+shift+z") << "ctrl+shift+z";
    QTest::newRow("menu") << "menu";
}

// Undo right after a paste works as a switch: the first takes the paste back, the second brings it
// in again, the third removes it once more. All three ways of undoing must do this, including
// Ctrl+Shift+Z, which many editors use for redo.
void TestRecipeEdit::pasteUndoSequence()
{
    QFETCH(QString, how);
    const auto undo = [&](CRecipeEdit& edit) {
        if (how == QLatin1String("ctrl+z"))
            QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        else if (how == QLatin1String("ctrl+shift+z"))
            QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else
            OpenMenu(edit, ID_EDIT_UNDO);
    };

    Field f(QStringLiteral("Варить 10 минут"));
    // "Варить " takes positions 0 to 6, so the range from 7 up to but not including 9 holds "10".
    // The paste replaces a selection, which lets the first undo show that the selection returns
    // with the text.
    f.edit.SetSel(7, 9); // "10"
    SetClipboard(QStringLiteral("двадцать"), QStringLiteral("<b>двадцать</b>"));
    QTest::keyClick(&f.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.edit.GetText(), QStringLiteral("Варить двадцать минут"));

    undo(f.edit); // the text and the selection from before the paste
    QCOMPARE(f.edit.GetText(), QStringLiteral("Варить 10 минут"));
    QCOMPARE(f.edit.GetSel(), (CHARRANGE{7, 9}));
    QCOMPARE(ForeignFormat(f.edit), QString());

    undo(f.edit); // the paste comes back
    QCOMPARE(f.edit.GetText(), QStringLiteral("Варить двадцать минут"));
    QCOMPARE(ForeignFormat(f.edit), QString());

    undo(f.edit); // and goes again
    QCOMPARE(f.edit.GetText(), QStringLiteral("Варить 10 минут"));
}

// Typing after a paste ends the switching seen in pasteUndoSequence: the first undo removes the
// typed "!" and leaves the paste, and the next one removes the paste.
void TestRecipeEdit::undoAfterTypingTakesBackTyping()
{
    Field f(QStringLiteral("Соль"));
    f.edit.SetSel(4, 4);
    SetClipboard(QStringLiteral(", перец"));
    QTest::keyClick(&f.edit, Qt::Key_V, Qt::ControlModifier);
    Type(&f.edit, QStringLiteral("!"));
    QCOMPARE(f.edit.GetText(), QStringLiteral("Соль, перец!"));

    QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.edit.GetText(), QStringLiteral("Соль, перец"));
    QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.edit.GetText(), QStringLiteral("Соль"));
}

void TestRecipeEdit::undoWithNothingToUndo()
{
    // A field just opened, and one where a paste brought nothing into an
    // empty text: there is nothing to take back.
    Field opened(QStringLiteral("Соль\r\nПерец"));
    // Putting the text in with SetText must not count as an edit, or this undo would empty the
    // field that was just opened.
    QTest::keyClick(&opened.edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(opened.edit.GetText(), QStringLiteral("Соль\r\nПерец"));

    Field empty{QString()};
    QTest::keyClick(&empty.edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&empty.edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(empty.edit.GetText(), QString());
    QVERIFY(!empty.edit.document()->isUndoAvailable());
}

void TestRecipeEdit::otherKeysKeepOwnBehaviour()
{
    Field f(QStringLiteral("Соль"));
    f.edit.SetSel(0, 4);
    QTest::keyClick(&f.edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Соль"));

    // Insert alone switches overwriting on and off; the key V alone types.
    f.edit.SetSel(0, 0);
    QTest::keyClick(&f.edit, Qt::Key_Insert);
    QVERIFY(f.edit.overwriteMode());
    // With overwriting on, "Ф" takes the place of "С" and leaves the caret at 1. With it off
    // again, "v" is inserted there, which gives "Фvоль".
    Type(&f.edit, QStringLiteral("Ф"));
    QCOMPARE(f.edit.GetText(), QStringLiteral("Фоль"));
    QTest::keyClick(&f.edit, Qt::Key_Insert);
    QVERIFY(!f.edit.overwriteMode());
    QTest::keyClick(&f.edit, Qt::Key_V);
    QCOMPARE(f.edit.GetText(), QStringLiteral("Фvоль"));

    // Ctrl+X cuts as the control does, without touching the paste state.
    f.edit.SetSel(0, 2);
    QTest::keyClick(&f.edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(f.edit.GetText(), QStringLiteral("оль"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Фv"));
    QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.edit.GetText(), QStringLiteral("Фvоль"));
}

// An end of -1 stands for the end of the text. Paste depends on the clipboard alone and is offered
// for rich text without plain text too. Cut, copy and delete need a selection, and select all
// needs a text that is not wholly selected yet, so it is gray both in an empty field and in the
// row "all selected".
void TestRecipeEdit::menuOrderAndGraying_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("clipboard"); // "text", "html" or empty
    QTest::addColumn<bool>("edited");
    // enabled: undo, cut, copy, paste, delete, select all
    QTest::addColumn<QList<bool>>("enabled");

    using L = QList<bool>;
    QTest::newRow("empty, text on clipboard") << QString() << 0 << 0 << "text" << false
                                              << L{false, false, false, true, false, false};
    QTest::newRow("empty, only html on clipboard") << QString() << 0 << 0 << "html" << false
                                                   << L{false, false, false, true, false, false};
    QTest::newRow("empty, clipboard empty") << QString() << 0 << 0 << "" << false
                                            << L{false, false, false, false, false, false};
    QTest::newRow("caret only") << QStringLiteral("Соль") << 2 << 2 << "text" << false
                                << L{false, false, false, true, false, true};
    QTest::newRow("part selected") << QStringLiteral("Соль") << 1 << 3 << "text" << false
                                   << L{false, true, true, true, true, true};
    QTest::newRow("all selected") << QStringLiteral("Соль\r\nПерец") << 0 << -1 << "" << false
                                  << L{false, true, true, false, true, false};
    QTest::newRow("after typing") << QStringLiteral("Соль") << 4 << 4 << "" << true
                                  << L{true, false, false, false, false, true};
}

void TestRecipeEdit::menuOrderAndGraying()
{
    QFETCH(QString, text);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(QString, clipboard);
    QFETCH(bool, edited);
    QFETCH(QList<bool>, enabled);

    Field f(text);
    if (clipboard == QLatin1String("text"))
        SetClipboard(QStringLiteral("Перец"));
    else if (clipboard == QLatin1String("html"))
        SetClipboard(QString(), QStringLiteral("<b>Перец</b>"));
    if (edited)
        Type(&f.edit, QStringLiteral("!"));
    // Set after the typing, which moves the caret and would otherwise undo this selection.
    f.edit.SetSel(first, end);

    const QList<MenuEntry> entries = OpenMenu(f.edit);
    // Separators appear as 0 and are compared for their place, but they are left out of the list
    // of states below. The eight entries therefore give the six values of the "enabled" column.
    const QList<int> order{ID_EDIT_UNDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_DELETE_ITEM, 0,
                           ID_EDIT_SELECT_ALL};
    QCOMPARE(entries.size(), order.size());
    QList<bool> got;
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].id, order[i]);
        if (entries[i].id)
            got.append(entries[i].enabled);
    }
    QCOMPARE(got, enabled);
    // The right button leaves the selection as it was.
    QCOMPARE(f.edit.GetSel(), (CHARRANGE{first, end < 0 ? f.edit.GetTextLength() : end}));
}

void TestRecipeEdit::menuCommands()
{
    Field f(QStringLiteral("Соль, перец"));
    f.edit.SetSel(0, 4);

    OpenMenu(f.edit, ID_EDIT_COPY);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Соль"));

    // Select all, then the next menu finds the whole text selected.
    OpenMenu(f.edit, ID_EDIT_SELECT_ALL);
    QCOMPARE(f.edit.GetSel(), (CHARRANGE{0, 11}));
    const QList<MenuEntry> entries = OpenMenu(f.edit);
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.last().id, int(ID_EDIT_SELECT_ALL));
    QVERIFY(!entries.last().enabled);

    // Positions 4 to 11 hold ", перец", so deleting them leaves "Соль". The undo that follows
    // restores the full text, which the cut below then starts from.
    f.edit.SetSel(4, 11);
    OpenMenu(f.edit, ID_DELETE_ITEM);
    QCOMPARE(f.edit.GetText(), QStringLiteral("Соль"));
    OpenMenu(f.edit, ID_EDIT_UNDO);
    QCOMPARE(f.edit.GetText(), QStringLiteral("Соль, перец"));

    f.edit.SetSel(0, 6);
    OpenMenu(f.edit, ID_EDIT_CUT);
    QCOMPARE(f.edit.GetText(), QStringLiteral("перец"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Соль, "));
}

void TestRecipeEdit::cutAndCopyKeepTheText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("ctrl+x") << "ctrl+x" << false;
    QTest::newRow("shift+delete") << "shift+delete" << false;
    QTest::newRow("menu cut") << "menu cut" << false;
    QTest::newRow("ctrl+c") << "ctrl+c" << false;
    QTest::newRow("ctrl+insert") << "ctrl+insert" << false;
    QTest::newRow("menu copy") << "menu copy" << false;
    QTest::newRow("name field, ctrl+x") << "ctrl+x" << true;
    QTest::newRow("drag and drop") << "drag" << false;
}

// The texts contain no-break spaces because QTextDocument::toPlainText turns them into ordinary
// ones. A field that copied its text that way would lose them, and the comparisons with the
// clipboard and with the text pasted back would fail.
void TestRecipeEdit::cutAndCopyKeepTheText()
{
    QFETCH(QString, how);
    QFETCH(bool, oneLine);
    const QString text = oneLine ? QStringLiteral("Щи\u00A0№\u00A02")
                                 : QStringLiteral("1\u00A0л воды\r\n2\u00A0ст.\u00A0л. сахара");
    Field f(QString{});
    f.edit.SetOneLine(oneLine);
    f.edit.SetText(text);
    QTest::keyClick(&f.edit, Qt::Key_A, Qt::ControlModifier);

    if (how == "ctrl+x")
        QTest::keyClick(&f.edit, Qt::Key_X, Qt::ControlModifier);
    else if (how == "shift+delete")
        QTest::keyClick(&f.edit, Qt::Key_Delete, Qt::ShiftModifier);
    else if (how == "menu cut")
        OpenMenu(f.edit, ID_EDIT_CUT);
    else if (how == "ctrl+c")
        QTest::keyClick(&f.edit, Qt::Key_C, Qt::ControlModifier);
    else if (how == "ctrl+insert")
        QTest::keyClick(&f.edit, Qt::Key_Insert, Qt::ControlModifier);
    else if (how == "menu copy")
        OpenMenu(f.edit, ID_EDIT_COPY);

    // Line breaks go out as line feeds; every other character as typed.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A drag cannot be run from here, so its data is taken from the field directly and delivered
    // as events. The field is emptied in between, so that the text found afterwards can have come
    // from the drop alone. The events do not own the data; the pointer keeps it alive past both of
    // them.
    if (how == "drag") {
        // What a drag carries, dropped into the field emptied meanwhile.
        const std::unique_ptr<QMimeData> carried(f.edit.createMimeDataFromSelection());
        QCOMPARE(carried->text(), plain);
        f.edit.SetText(QString());
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::MoveAction, carried.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.edit.viewport(), &enter);
        QDropEvent drop(at, Qt::MoveAction, carried.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.edit.viewport(), &drop);
        QCOMPARE(f.edit.GetText(), text);
        return;
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), plain);
    // What was cut comes back whole.
    if (how.contains("x") || how.contains("cut") || how.contains("delete")) {
        QCOMPARE(f.edit.GetText(), QString());
        QTest::keyClick(&f.edit, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(f.edit.GetText(), text);
}

// The limit is 32,767 characters and binds pasting and typing, but not SetText. The second field
// has 409 lines of 79 letters and a break, 409 times 80 or 32,720, and 40 letters more, 32,760 in
// all. Seven of the ten pasted digits fit, so the text ends in "0123456".
void TestRecipeEdit::textLimit()
{
    // A longer text put in by the page stays whole.
    const QString longText(40000, u'а');
    Field kept(longText);
    QCOMPARE(kept.edit.GetText(), longText);

    // Pasting stops at the limit, typing beyond it is refused.
    // 32,760 characters, a line break counting one.
    Field f((QString(79, u'x') + QStringLiteral("\r\n")).repeated(409) + QString(40, u'x'));
    f.edit.SetSel(32760, 32760);
    SetClipboard(QStringLiteral("0123456789"));
    QTest::keyClick(&f.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.edit.GetTextLength(), 32767);
    QVERIFY(f.edit.GetText().endsWith(QStringLiteral("x0123456")));
    // Both the letter and Enter are tried, since a line break takes up a character as well.
    Type(&f.edit, QStringLiteral("y\n"));
    QCOMPARE(f.edit.GetTextLength(), 32767);

    // Typing over a selection has the selection's room.
    f.edit.SetSel(0, 2);
    // Replacing two characters frees two places: "y" and "z" fill them and "w" is refused, so the
    // text goes on with "x" right after "yz".
    Type(&f.edit, QStringLiteral("yzw"));
    QCOMPARE(f.edit.GetTextLength(), 32767);
    QVERIFY(f.edit.GetText().startsWith(QStringLiteral("yzx")));
}

// Attributes outside the section format's mask are not applied to the field.
void TestRecipeEdit::formatOutsideMaskStaysPlain()
{
    CHARFORMAT cf = FieldFormat();
    // Bold is inside the mask of FieldFormat and must appear, while the underline set in the same
    // statement must not. This shows that the mask is applied to each effect and not to the
    // effects as a whole.
    cf.dwEffects |= CFE_BOLD | CFE_UNDERLINE; // underline is outside the mask
    cf.yOffset = 100;                         // and so is the offset

    CRecipeEdit edit;
    edit.SetDefaultCharFormat(cf);
    edit.SetText(QStringLiteral("Соль"));

    // The format is read from the first piece of text, so the field must not be empty here.
    const QTextCharFormat f = edit.document()->begin().begin().fragment().charFormat();
    QCOMPARE(f.fontWeight(), int(QFont::Bold));
    QVERIFY(f.fontItalic());
    QVERIFY(!f.fontUnderline());
    QCOMPARE(f.verticalAlignment(), QTextCharFormat::AlignNormal);
}

void TestRecipeEdit::oneLineField()
{
    Field f(QStringLiteral("Борщ"));
    f.edit.SetOneLine(true);
    f.edit.SetSel(4, 4);

    // Enter is left to the dialog; the text keeps one line.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(&f.edit, &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(f.edit.GetText(), QStringLiteral("Борщ"));

    // Each "\r\n" becomes a single blank, not two, and those at the ends are not trimmed: one
    // blank parts the two words and one stays at the end.
    SetClipboard(QStringLiteral("\r\nукраинский\r\n"));
    QTest::keyClick(&f.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.edit.GetText(), QStringLiteral("Борщ украинский "));
    QCOMPARE(f.edit.document()->blockCount(), 1);

    // In a field of several lines, Enter starts a new one.
    Field lines(QStringLiteral("Борщ"));
    lines.edit.SetSel(4, 4);
    QTest::keyClick(&lines.edit, Qt::Key_Return);
    Type(&lines.edit, QStringLiteral("Щи"));
    QCOMPARE(lines.edit.GetText(), QStringLiteral("Борщ\r\nЩи"));
}

QTEST_MAIN(TestRecipeEdit)
#include "tst_recipe_edit.moc"
