/*
 * Maps numbers to the program's fixed texts and splits command texts into a status prompt and a
 * tooltip. The texts sit in one constant array ordered by number; LoadString finds an entry by
 * binary search, and CommandPrompt and CommandTooltip both go through it and cut its result at the
 * first line break. The search is right only while the array is sorted, which is checked when the
 * program is built, so a misplaced entry stops the build instead of making lookups miss. Nothing
 * here changes at run time.
 */
#include "res/StringTable.h"

#include "res/CommandIds.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table. Commands, captions, messages and document strings share a single number
// space, so a new id must differ from those of the other enums that have a text here.
struct StringEntry {
    int id;
    // For a command this is the prompt, a line break, then the tooltip. Placeholders are stored
    // unfilled and in two styles, "%1" for QString::arg and "%u" for printf-like formatting, so
    // whoever loads such a text must fill it the matching way.
    const char* text; // UTF-8
};

// Kept sorted by number so a lookup is a binary search; the static_assert
// below catches an entry added out of place.
constexpr StringEntry kStrings[] = {
    {IDS_OLE_INIT_FAILED, "OLE initialization failed.  Tarvel can not continue."},
    {IDR_MAINFRAME, "Morvane Tarvel"},
    {IDR_TARVELTYPE, "\nCollection\nCollection\nTarvel Files (*.tvl) \n.tvl\nTarvel.Document\nBook Document"},
    {IDS_NEW_RECIPE, "Новый рецепт"},
    {IDS_MODIFY_RECIPE, "Изменить рецепт"},
    {IDS_DEFAULT_FONT_FACE, "Times New Roman"},
    {IDS_ASK_DELETE_RECIPE, "Are you sure you wish to delete this recipe? "},
    {IDS_ASK_DELETE_ITEM, "Are you sure you wish to delete this item? "},
    {IDS_RICHEDIT_LOAD_FAILED, "Could not load the RichEdit control DLL.  The file RICHED32.DLL may be missing or corrupt."},
    {IDS_CANNOT_WRITE_FILE, "Can not write to the file."},
    {IDS_SEARCH_RESULTS, "SearchResults"},
    {IDS_NO_RECIPE_FOUND, "Can not find any proper recipe."},
    {IDS_BOOK_CONTENTS, "Содержание"},
    {IDS_BOOK_RECIPE_COUNT, "Рецептов: %1"},

    {ID_ADD_BOOK, "Add a new book\nAdd Book"},
    {ID_ADD_CHAPTER, "Add new chapter\nAdd Chapter"},
    {ID_ADD_RECIPE, "Add new recipe\nAdd Recipe"},
    {ID_MODIFY_RECIPE, "Modify the recipe\nModify"},
    {ID_DELETE_RECIPE, "Delete the recipe\nDelete"},
    {ID_COPY_RECIPE, "Copy the recipe and put it on the Clipboard\nCopy"},
    {ID_MOVE_RECIPE_UP, "Move the recipe up\nMove Up"},
    {ID_MOVE_RECIPE_DOWN, "Move the recipe down\nMove Down"},
    {ID_OPTIONS, "Application Options\nOptions"},
    {ID_PAGE_SETUP, "Changes page layout settings\nPage Setup"},
    {ID_MODIFY_ITEM, "Modifies or renames the item\nModify"},
    {ID_DELETE_ITEM, "Deletes the item\nDelete"},
    {ID_MOVE_UP, "Move Up the item\nMove Up"},
    {ID_MOVE_DOWN, "Move Down the item\nMove Down"},
    // Select all of the recipe pane's menu has no prompt of its own in the
    // resources; this one follows the other edit commands.
    {ID_SELECT_ALL, "Select the entire recipe text\nSelect All"},
    {ID_COPY_RECIPE_TEXT, "Copies recipe text to Clipboard\nCopy Recipe Text"},
    {ID_CONVERT_TO_TEXT, "Converts the collection to Text file\nConvert To Text"},
    {ID_SAVE_RECIPE_AS_TEXT, "Saves the recipe as Text file\nSave As Text"},
    {ID_SAVE_AS_TEXT, "Saves the item as Text file\nSave As Text"},
    {ID_PASTE_ITEM, "Paste the item\nPaste"},
    {ID_CUT_ITEM, "Cut the item and put it to the Clipboard\nCut"},
    {ID_COPY_ITEM, "Copy the item and put it on the Clipboard\nCopy"},
    {ID_SORT, "Sort alphabetically\nSort"},
    {ID_SEARCH, "Search recipes according to search criteria\nSearch"},
    {ID_PRINT_BOOK, "Print the selected book or chapter, or the whole collection, as a cookbook\nPrint Book"},
    {ID_EXPORT_PDF, "Write the selected book or chapter, or the whole collection, as a PDF cookbook\nExport PDF"},
    {ID_IMPORT, "Add the recipes of Meal-Master or other recipe files to the collection, one new book per file\nImport"},
    {ID_IMPORT_WEB, "Add the recipe of a web page to the collection as a new book\nImport Web Page"},
    {ID_EXPORT_MMF, "Write the selected book, chapter or recipe, or the whole collection, as Meal-Master text\nExport Meal-Master"},
    {ID_EXPORT_JSONLD, "Write the selected book, chapter or recipe, or the whole collection, as schema.org JSON-LD\nExport JSON-LD"},
    {ID_FILE_BACKUPS, "Open one of the older versions kept of the active document\nBackups"},
    {ID_PREVIEW_BOOK, "Show the selected book or chapter, or the whole collection, as the cookbook prints\nPreview Book"},
    {ID_BOOK_FOLLOW_ON, "Let a printed cookbook's recipe follow the one before on its page when it fits there whole\nRecipes Follow On"},
    {ID_IMPORT_FOLDER, "Add the Cooklang recipes of a folder to the collection as a new book, its folders as chapters\nImport Folder"},
    {ID_EXPORT_MARKDOWN, "Write the selected book, chapter or recipe, or the whole collection, as Markdown files into a new folder\nExport Markdown"},
    {ID_EXPORT_HTML, "Write the selected book, chapter or recipe, or the whole collection, as a web book into a new folder\nExport web book"},
    {ID_COOK_MODE, "Show the current recipe full screen for cooking, a step at a time, with its timers\nCook Mode"},
    {ID_ADD_TO_SHOPPING_LIST, "Put the recipe, or every recipe of the book or chapter, on the shopping list for the servings shown\nAdd to Shopping List"},
    {ID_VIEW_SHOPPING_LIST, "Show or hide the shopping list\nShopping List"},
    {ID_FILTER_TREE, "Show only the recipes whose names hold the words typed\nFilter"},
    {ID_INSERT_RECIPE_LINK, "Insert a link to a recipe of an open collection\nInsert Link"},
    {ID_VIEW_TAGS, "List the tags of the active collection and show the recipes that carry one\nTags"},
    {ID_ADD_PICTURE, "Add pictures from files to the recipe shown\nAdd Picture"},
    {ID_PASTE_PICTURE, "Add the picture on the Clipboard to the recipe shown\nPaste Picture"},
    {ID_BOOK_DETAILS, "Change the description and the picture of the selected book or chapter\nDescription and Picture"},
    {ID_FIND_DUPLICATES, "Find the recipes of the open collections that are nearly the same\nFind Similar Recipes"},

    {IDS_APP_NAME, "Tarvel"},
    {IDS_IDLE_MESSAGE, "Ready"},

    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_FILE_MRU_FILE2, "Open this document"},
    {ID_FILE_MRU_FILE3, "Open this document"},
    {ID_FILE_MRU_FILE4, "Open this document"},
    {ID_EDIT_COPY, "Copy the recipe and put it on the Clipboard\nCopy"},
    // The text fields' own edit commands carry no prompt in the resources;
    // these keep every menu command with a prompt and a tooltip.
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
    {ID_EDIT_SELECT_ALL, "Select the entire text\nSelect All"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_EDIT_REDO, "Redo the previously undone action\nRedo"},
    {ID_WINDOW_NEW, "Open another window for the active document\nNew Window"},
    {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
    {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_SPLIT, "Split the active window into panes\nSplit"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},

    {IDS_INDICATOR_CAPS, "CAP"},
    {IDS_INDICATOR_NUM, "NUM"},
    {IDS_INDICATOR_SCRL, "SCRL"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},

    // Print preview and the print job.
    {IDS_PREVIEW_ONE_PAGE, "&One Page"},
    {IDS_PREVIEW_TWO_PAGE, "&Two Page"},
    {IDS_PRINT_PAGE, "Page %u"},
    {IDS_PREVIEW_PAGES, "Page %u\nPages %u-%u\n"},
    {IDS_PRINT_START_FAILED, "Could not start print job."},
};

// Compares each entry with the one before it, starting at the second. It is constexpr so that the
// assertion below can run it during compilation, which also requires the table itself to be
// constexpr.
constexpr bool IsSortedById()
{
    // Equal numbers fail as well as falling ones: of two entries with the same id, the search
    // would find the first and the second could not be reached. Putting 142 ahead of 141, for
    // example, compares 142 >= 141 and returns false.
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
static_assert(IsSortedById(), "string table must be sorted by number, without duplicates");

} // namespace

// Gives the whole text of a number, line breaks and placeholders included, or a null QString when
// the table has no such number. A missing entry is therefore silent: callers that need the text
// must check the result.
QString LoadString(int id)
{
    const auto end = std::end(kStrings);
    // Finds the first entry whose number is not below id, which is the wanted entry or the place
    // where it would stand. The comparison takes an entry on the left and a bare number on the
    // right, so no dummy entry has to be built for the search.
    const auto it = std::lower_bound(std::begin(kStrings), end, id,
        [](const StringEntry& e, int key) { return e.id < key; });
    // The end test must come first, since a number above the last entry leaves nothing to read.
    // The second test catches gaps: 57608 (ID_FILE_PRINT_DIRECT) has no entry, so the search stops
    // at 57609 and the ids differ.
    if (it == end || it->id != id)
        return QString();
    // The captions and book headings hold Russian text, so the bytes have to be decoded as UTF-8
    // rather than Latin-1.
    return QString::fromUtf8(it->text);
}

// The part before the first line break. ID_FILE_NEW gives "Create a new document"; a number
// without an entry gives an empty string, because cutting an empty text leaves it empty.
QString CommandPrompt(int id)
{
    const QString text = LoadString(id);
    return text.left(text.indexOf(QLatin1Char('\n'))); // left(-1) is the whole text
}

// The part after the first line break, so ID_FILE_NEW gives "New". It is meant for command texts:
// other entries can hold more than one break, and for IDR_TARVELTYPE everything after the leading
// break would come back as one string.
QString CommandTooltip(int id)
{
    const QString text = LoadString(id);
    const int nl = text.indexOf(QLatin1Char('\n'));
    // A text without a break has a prompt but no tooltip: ID_FILE_MRU_FILE1 gives a null string
    // here, not a copy of its prompt. The + 1 leaves the break itself out of the result.
    return nl < 0 ? QString() : text.mid(nl + 1);
}
