/*
 * Holds the program's menus, toolbar and shortcuts as constant tables that tie command ids to
 * texts, button order and keys. Each function builds its tables on the first call and then hands
 * out references to the same objects, so callers may keep them but not change them. The tables
 * meet only through the command id: a key shown after a tab in a menu text is plain text, and the
 * binding itself comes from Accelerators128, so the two have to be changed together.
 */
#include "res/MenuTables.h"

#include "res/CommandIds.h"

namespace {

// Default-built, so its id is 0 and it has no items, which is what IsSeparator tests. The menu
// lists below copy it.
const MenuItem kSeparator{};

// Builds the popup both menu bars share, by value, so that adding the tags entry for one bar
// leaves the other bar's copy alone. MainMenu128 passes false and gets six entries, separator
// included; MainMenu129 passes true and gets eight.
MenuItem ViewPopup(bool tags)
{
    MenuItem popup{"Вид", {
        {ID_VIEW_TOOLBAR, "Панель инструментов"},
        {ID_VIEW_STATUS_BAR, "Строка состояния"},
        {ID_WINDOW_SPLIT, "Разбиение"},
        {ID_VIEW_SHOPPING_LIST, "Список покупок"},
        kSeparator,
        {ID_COOK_MODE, "Режим готовки\tF11"},
    }};
    // Only a collection has tags to list.
    if (tags) {
        // The separator goes in together with the entry, so the popup without tags does not end in
        // a stray line.
        popup.items.push_back(kSeparator);
        popup.items.push_back({ID_VIEW_TAGS, "Метки..."});
    }
    return popup;
}

} // namespace

const std::vector<MenuItem>& MainMenu128()
{
    // The braces pick the constructor: a number first makes a command, a text first makes a popup
    // with its own list. The texts are kept as bare pointers, so they must be string literals or
    // live as long.
    static const std::vector<MenuItem> menu{
        {"Файл", {
            {ID_FILE_NEW, "Новый\tCtrl+N"},
            {ID_FILE_OPEN, "Открыть...\tCtrl+O"},
            kSeparator,
            {ID_FILE_PRINT_SETUP, "Настройка печати..."},
            kSeparator,
            // Stands in for the recent-file list until a file is remembered.
            {ID_FILE_MRU_FILE1, "Предыдущий файл", true},
            kSeparator,
            {ID_APP_EXIT, "Выход"},
        }},
        ViewPopup(false),
        {"Помощь", {
            {ID_APP_ABOUT, "О Тарвель ..."},
        }},
    };
    return menu;
}

const std::vector<MenuItem>& MainMenu129()
{
    // Popups nest: the export entry is itself a popup inside the file popup, so code that walks
    // this table has to descend into items. Unlike the bar above, this one has no recent-file
    // entry. The cut, copy and paste entries carry the item commands and show no key, because
    // Ctrl+X, Ctrl+C and Ctrl+V are bound to the separate ID_EDIT_ commands.
    static const std::vector<MenuItem> menu{
        {"Файл", {
            {ID_FILE_NEW, "Новый\tCtrl+N"},
            {ID_FILE_OPEN, "Открыть...\tCtrl+O"},
            {ID_FILE_CLOSE, "Закрыть"},
            {ID_FILE_SAVE, "Сохранить\tCtrl+S"},
            {ID_FILE_SAVE_AS, "Сохранить как..."},
            {ID_FILE_BACKUPS, "Резервные копии..."},
            kSeparator,
            {ID_IMPORT, "Импорт..."},
            {ID_IMPORT_WEB, "Импорт с веб-страницы..."},
            {ID_IMPORT_FOLDER, "Импорт папки Cooklang..."},
            {ID_CONVERT_TO_TEXT, "Конвертировать в текст..."},
            // Each entry leads with a Russian word, for a letter the Russian
            // keyboard layout can type.
            {"Экспорт", {
                {ID_EXPORT_PDF, "Книга в PDF..."},
                {ID_EXPORT_MMF, "Текст Meal-Master..."},
                {ID_EXPORT_JSONLD, "Разметка schema.org (JSON-LD)..."},
                {ID_EXPORT_MARKDOWN, "Файлы Markdown..."},
                {ID_EXPORT_HTML, "Веб-книга..."},
            }},
            kSeparator,
            {ID_FILE_PRINT, "Печать...\tCtrl+P"},
            {ID_PRINT_BOOK, "Печать книги..."},
            {ID_FILE_PRINT_PREVIEW, "Предварительный просмотр"},
            {ID_PREVIEW_BOOK, "Просмотр книги"},
            {ID_BOOK_FOLLOW_ON, "Рецепты книги подряд"},
            {ID_PAGE_SETUP, "Параметры страницы..."},
            kSeparator,
            {ID_APP_EXIT, "Выход"},
        }},
        {"Правка", {
            {ID_EDIT_UNDO, "Отменить\tCtrl+Z"},
            {ID_EDIT_REDO, "Вернуть\tCtrl+Y"},
            kSeparator,
            {ID_ADD_BOOK, "Добавить книгу"},
            {ID_ADD_CHAPTER, "Добавить главу"},
            {ID_ADD_RECIPE, "Добавить рецепт..."},
            kSeparator,
            {ID_CUT_ITEM, "Вырезать"},
            {ID_COPY_ITEM, "Копировать"},
            {ID_PASTE_ITEM, "Вставить"},
            kSeparator,
            {ID_COPY_RECIPE, "Копировать рецепт"},
            {ID_ADD_TO_SHOPPING_LIST, "Добавить в список покупок"},
            kSeparator,
            {ID_MODIFY_ITEM, "Модифицировать..."},
            {ID_BOOK_DETAILS, "Описание и картинка..."},
            {ID_DELETE_ITEM, "Удалить"},
            kSeparator,
            {ID_SAVE_AS_TEXT, "Сохранить как текст..."},
            kSeparator,
            {ID_MOVE_UP, "Переместить вверх"},
            {ID_MOVE_DOWN, "Переместить вниз"},
            kSeparator,
            {ID_OPTIONS, "Настройки..."},
        }},
        ViewPopup(true),
        {"Инструменты", {
            {ID_SORT, "Сортировка"},
            {ID_SEARCH, "Поиск..."},
            {ID_FIND_DUPLICATES, "Найти похожие рецепты"},
        }},
        // The list of open windows is appended to this popup at run time.
        {"Окно", {
            {ID_WINDOW_NEW, "Новое окно"},
            {ID_WINDOW_CASCADE, "Каскад"},
            {ID_WINDOW_TILE_HORZ, "Заголовок"},
            {ID_WINDOW_ARRANGE, "Упорядочить иконки"},
        }},
        {"Помощь", {
            {ID_APP_ABOUT, "О Тарвель..."},
        }},
    };
    return menu;
}

// Returns a reference to one of five static tables, so the result stays valid for the life of the
// program and nobody has to free it.
const MenuItem& ContextMenu(int menuId)
{
    // A recipe has its own modify, delete, copy and move commands, while cut and paste are the ids
    // the item menu uses too.
    static const MenuItem recipeMenu{"_POPUP_", {
        {ID_MODIFY_RECIPE, "Модифицировать..."},
        {ID_DELETE_RECIPE, "Удалить"},
        kSeparator,
        {ID_CUT_ITEM, "Вырезать"},
        {ID_COPY_RECIPE, "Копировать"},
        {ID_PASTE_ITEM, "Вставить"},
        kSeparator,
        {ID_COPY_RECIPE_TEXT, "Копировать текст"},
        {ID_SAVE_RECIPE_AS_TEXT, "Сохранить как текст..."},
        {ID_ADD_TO_SHOPPING_LIST, "Добавить в список покупок"},
        kSeparator,
        {ID_MOVE_RECIPE_UP, "Переместить вверх"},
        {ID_MOVE_RECIPE_DOWN, "Переместить вниз"},
    }};
    // ID_MODIFY_ITEM is labelled as a rename here but as a modify in the menu bar and the recipe
    // pane's menu; the command is the same.
    static const MenuItem itemMenu{"_POPUP_", {
        {ID_ADD_CHAPTER, "Добавить главу"},
        {ID_ADD_RECIPE, "Добавить рецепт..."},
        kSeparator,
        {ID_MODIFY_ITEM, "Переименовать"},
        {ID_BOOK_DETAILS, "Описание и картинка..."},
        {ID_DELETE_ITEM, "Удалить"},
        kSeparator,
        {ID_CUT_ITEM, "Вырезать"},
        {ID_COPY_ITEM, "Копировать"},
        {ID_PASTE_ITEM, "Вставить"},
        kSeparator,
        {ID_SAVE_AS_TEXT, "Сохранить как текст..."},
        {ID_ADD_TO_SHOPPING_LIST, "Добавить в список покупок"},
        kSeparator,
        {ID_MOVE_UP, "Переместить вверх"},
        {ID_MOVE_DOWN, "Переместить вниз"},
        kSeparator,
        {ID_SORT, "Сортировать"},
    }};
    // Select all is ID_SELECT_ALL here and ID_EDIT_SELECT_ALL in the text-field menu below: two
    // separate commands with the same label.
    static const MenuItem viewMenu{"_POPUP_", {
        {ID_EDIT_COPY, "Копировать"},
        {ID_SELECT_ALL, "Выбрать всё"},
        kSeparator,
        {ID_MODIFY_ITEM, "Модифицировать..."},
        {ID_ADD_TO_SHOPPING_LIST, "Добавить в список покупок"},
        kSeparator,
        {ID_ADD_PICTURE, "Добавить фото..."},
        {ID_PASTE_PICTURE, "Вставить фото"},
    }};
    // The delete entry shares ID_DELETE_ITEM with the item menu, so the id alone does not tell a
    // deletion in a text field from one in the tree.
    static const MenuItem editMenu{"_POPUP_", {
        {ID_EDIT_UNDO, "Отменить"},
        kSeparator,
        {ID_EDIT_CUT, "Вырезать"},
        {ID_EDIT_COPY, "Копировать"},
        {ID_EDIT_PASTE, "Вставить"},
        {ID_DELETE_ITEM, "Удалить"},
        kSeparator,
        {ID_EDIT_SELECT_ALL, "Выбрать всё"},
    }};
    // Having no items, this entry answers false to IsPopup and true to IsSeparator; a caller can
    // test for either before showing it.
    static const MenuItem none{"_POPUP_", {}};

    switch (menuId) {
    case IDR_RECIPE_MENU: return recipeMenu;
    case IDR_ITEM_MENU: return itemMenu;
    case IDR_VIEW_MENU: return viewMenu;
    case IDR_EDIT_MENU: return editMenu;
    // For example, 109 lies between two known menus but has no table, so it ends here.
    default: return none;
    }
}

const std::vector<int>& Toolbar128()
{
    // The zeros only part groups, so none stands at either end. The cut, copy and paste buttons
    // send the item commands, as the menu bar does, not the ID_EDIT_ ones the keys send.
    static const std::vector<int> buttons{
        ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0,
        ID_FILE_PRINT, 0,
        ID_CUT_ITEM, ID_COPY_ITEM, ID_PASTE_ITEM, ID_EDIT_UNDO, ID_EDIT_REDO, 0,
        ID_ADD_BOOK, ID_ADD_CHAPTER, ID_ADD_RECIPE, 0,
        ID_MODIFY_ITEM, ID_DELETE_ITEM, 0,
        ID_MOVE_UP, ID_MOVE_DOWN, 0,
        ID_SORT, ID_SEARCH, 0,
        ID_OPTIONS, 0,
        ID_APP_ABOUT,
    };
    return buttons;
}

const std::vector<Accelerator>& Accelerators128()
{
    // A command may have several keys but a key sequence stands only once, since Qt treats a
    // shortcut bound twice in the same context as ambiguous. Undo, for instance, has Ctrl+Z and
    // Alt+Backspace; where a menu text shows a key, it is the first one listed here for that
    // command. The pane commands on F6 and Shift+F6 appear in no menu above, so this table is
    // where they get their keys.
    static const std::vector<Accelerator> table{
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), ID_EDIT_REDO},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), ID_EDIT_REDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
        {QKeySequence(Qt::Key_F11), ID_COOK_MODE},
    };
    return table;
}
