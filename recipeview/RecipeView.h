#pragma once

#include "recipeview/PageSetup.h"
#include "recipeview/RecipePrinting.h"
#include "settings/AppSettings.h"
#include "commands/CommandTarget.h"
#include "ui/View.h"

#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include <utility>

// The right-hand pane of a child frame: the document's current recipe as
// formatted, read-only text on the recipe-pane background. The text can be
// selected and copied but never changed. A narrow strip at the left edge
// selects whole lines: a click takes the line beside it, a drag more lines,
// a double click the paragraph. Its own commands copy text, select all and
// print; a right click or the context-menu key opens its menu. A strip over
// the text shows the recipe for other servings and in metric units; what is
// printed and copied is what the pane shows, and the record never changes.
// The recipe's pictures show beside its name and below its notes; with no
// recipe but a book or chapter selected, the pane shows the book's name,
// description and picture. Image files dropped on the pane, or an image
// pasted into it, are added to the recipe shown as a step of the history.
// The links [[...]] in the text show as found or not as the collections are
// now: after a change that may find another recipe for one of them, the
// text is shown again, scrolled and selected as it was.
class CTarvelDoc;
class Recipe;
class ServingsBar;

class CRecipeView : public QTextEdit, public CView, public CommandTarget
{
    Q_OBJECT

public:
    explicit CRecipeView(QWidget* parent = nullptr);
    ~CRecipeView() override;

    // Renders from scratch: background, the document's m_pCurRecipe (none
    // gives an empty pane) with its section formats, caret at the start and
    // the view at the top. The sender is ignored.
    void OnUpdate(CView* pSender) override;

    // Copy: the selection goes to the system clipboard in the method format,
    // then the pane renders afresh.
    void OnEditCopy();
    void OnSelectAll();
    // The whole shown text to the system clipboard, then a fresh rendering.
    void OnCopyRecipeText();
    void OnFilePrint();
    // Prints on the application's printer without asking anything.
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    void OnPageSetup();
    // Adds the clipboard's pictures, or those of files the user chooses, to
    // the recipe shown (a step to undo).
    void OnPastePicture();
    void OnAddPicture();
    // Adds pictures to the recipe shown; false when there is none or the
    // data holds no picture.
    bool AddPictures(const QMimeData& data);

    ServingsBar* GetServingsBar() const { return m_pServingsBar; }

    // Print margins in twips, copied from the settings when the pane was made.
    const RECT& GetPageMargins() const { return m_pageSetup.GetMargins(); }
    void SetPageMargins(const RECT& margins) { m_pageSetup.SetMargins(margins); }

    // Whether a link's target that the pane's own collection does not find
    // finds a recipe elsewhere (in another open collection); without one, a
    // link finds only the recipes of its own collection.
    using LinkFinder = std::function<bool(const QString& target)>;
    void SetLinkFinder(LinkFinder finder) { m_linkFinder = std::move(finder); }
    // Another collection the finder looks in changed, came or went: the links
    // shown that their own collection does not find are looked up again.
    void OnOtherCollectionChanged();

signals:
    // A link that finds its recipe was clicked, or Enter pressed on it.
    void RecipeLinkActivated(const QString& target);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // The copied plain text is the selection as shown, character for
    // character; the rich text is the toolkit's.
    QMimeData* createMimeDataFromSelection() const override;

private:
    void BindCommands();
    void ApplyBackground();
    // Menu 111 at a point on the screen; the chosen command takes the
    // route from this pane outwards.
    void ShowContextMenu(const QPoint& globalPos);
    // What the print commands work on: this pane's text, title and page setup.
    RecipePrinting::Source PrintSource();
    // The displayed line at a height in the view, as positions from its
    // first character up to the next line's first.
    std::pair<int, int> LineAt(int y) const;
    void SelectFromBar(QEvent* event);
    // The document's current recipe, book or nothing, as it is now.
    void Render();
    // A change that may find other recipes for the links shown: they are
    // shown again once the changes of this turn of the event loop are made.
    void ScheduleLinkCheck();
    void ShowLinksAgain();
    bool FindsRecipe(const QString& target);
    // A link clicked or entered: a recipe's, or a web address of the source.
    bool FollowAnchor(const QString& anchor);
    // A recipe's link is followed, or the status bar says it finds nothing.
    void FollowLink(const QString& target);
    // The link at a position of the text, followed; false when none is there.
    bool FollowLinkAt(int position);
    // The width the text has in the pane, for the pictures.
    qreal TextRoom() const;
    // byFormatsOnly: a quick look, as the command states take at the clipboard.
    bool CanTakePictures(const QMimeData* data, bool byFormatsOnly = false) const;

    // These point into the application's settings, so a changed setting
    // shows at the next rendering of every pane.
    LinkFinder m_linkFinder;
    const CHARFORMAT* m_pNameFont;
    const CHARFORMAT* m_pIngredientsFont;
    const CHARFORMAT* m_pMethodFont;
    const CHARFORMAT* m_pNoteFont;

    PageSetup m_pageSetup;

    void PlaceBars();

    QWidget* m_pSelectionBar;
    ServingsBar* m_pServingsBar;
    // The recipe the servings were chosen for, only compared, never followed:
    // another recipe starts from its own servings again.
    const Recipe* m_pScaledRecipe = nullptr;
    std::pair<int, int> m_barAnchor{0, 0}; // the line a drag in the strip started on

    // What the links shown depend on: any change of their collection when
    // there are some, and of the others when one is not found in its own.
    bool m_bShowsLinks = false;
    bool m_bLinksBeyond = false;
    QTimer m_linkCheck;
    QPointer<CTarvelDoc> m_pWatchedDoc;
    QMetaObject::Connection m_docChanges;
};
