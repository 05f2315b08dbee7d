#pragma once

// Command numbers, kept as the program has always numbered them: menus, the
// toolbar, accelerators and the string table all refer to these.
enum CommandId : int {
    ID_ADD_BOOK = 32772,
    ID_ADD_CHAPTER = 32775,
    ID_ADD_RECIPE = 32777,
    ID_MODIFY_RECIPE = 32778,
    ID_DELETE_RECIPE = 32779,
    ID_COPY_RECIPE = 32790,
    ID_MOVE_RECIPE_UP = 32791,
    ID_MOVE_RECIPE_DOWN = 32792,
    ID_OPTIONS = 32803,
    ID_PAGE_SETUP = 32804,
    ID_MODIFY_ITEM = 32805,
    ID_DELETE_ITEM = 32806,
    ID_MOVE_UP = 32807,
    ID_MOVE_DOWN = 32808,
    ID_SELECT_ALL = 32810,
    ID_COPY_RECIPE_TEXT = 32812,
    ID_CONVERT_TO_TEXT = 32813,
    ID_SAVE_RECIPE_AS_TEXT = 32814,
    ID_SAVE_AS_TEXT = 32816,
    ID_PASTE_ITEM = 32820,
    ID_CUT_ITEM = 32829,
    ID_COPY_ITEM = 32830,
    ID_SORT = 32833,
    ID_SEARCH = 32834,
    ID_PRINT_BOOK = 32850,
    ID_EXPORT_PDF = 32851,
    ID_IMPORT = 32852,
    ID_IMPORT_WEB = 32853,
    ID_EXPORT_MMF = 32854,
    ID_EXPORT_JSONLD = 32855,
    ID_FILE_BACKUPS = 32856,
    ID_PREVIEW_BOOK = 32860,
    ID_BOOK_FOLLOW_ON = 32861,
    ID_IMPORT_FOLDER = 32865,
    ID_EXPORT_MARKDOWN = 32870,
    ID_EXPORT_HTML = 32871,
    ID_COOK_MODE = 32872,
    ID_ADD_TO_SHOPPING_LIST = 32875,
    ID_VIEW_SHOPPING_LIST = 32876,
    ID_FILTER_TREE = 32880,
    ID_INSERT_RECIPE_LINK = 32881,
    ID_VIEW_TAGS = 32890,
    ID_ADD_PICTURE = 32891,
    ID_PASTE_PICTURE = 32892,
    ID_BOOK_DETAILS = 32893,
    ID_FIND_DUPLICATES = 32895,

    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE2 = 57617,
    ID_FILE_MRU_FILE3 = 57618,
    ID_FILE_MRU_FILE4 = 57619,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 57642,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_WINDOW_SPLIT = 57653,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// String-table numbers that are not commands.
enum StringId : int {
    IDS_APP_NAME = 57344,        // "Tarvel"
    IDS_IDLE_MESSAGE = 57345,    // "Ready"
    IDS_INDICATOR_CAPS = 59137,
    IDS_INDICATOR_NUM = 59138,
    IDS_INDICATOR_SCRL = 59139,
    IDR_MAINFRAME = 128,         // "Morvane Tarvel"; menu 128
    IDR_TARVELTYPE = 129,        // document strings; menu 129
    IDS_DEFAULT_FONT_FACE = 143, // "Times New Roman"
    IDS_CANNOT_WRITE_FILE = 156, // "Can not write to the file."
    IDS_OLE_INIT_FAILED = 100,
    IDS_NEW_RECIPE = 141,           // caption of the recipe sheet for Add recipe
    IDS_MODIFY_RECIPE = 142,        // caption of the recipe sheet for Modify
    IDS_ASK_DELETE_RECIPE = 153,
    IDS_ASK_DELETE_ITEM = 154,
    IDS_RICHEDIT_LOAD_FAILED = 155,
    IDS_SEARCH_RESULTS = 157,       // base of the results windows' titles
    IDS_NO_RECIPE_FOUND = 158,
    IDS_PREVIEW_ONE_PAGE = 61505,
    IDS_PREVIEW_TWO_PAGE = 61506,
    IDS_PRINT_PAGE = 61507,
    IDS_PREVIEW_PAGES = 61508,
    IDS_PRINT_START_FAILED = 61702,
    IDS_BOOK_CONTENTS = 170,      // the printed cookbook's contents heading
    IDS_BOOK_RECIPE_COUNT = 171,  // its title page: how many recipes
};

// Context menus, each a single popup.
enum MenuId : int {
    IDR_RECIPE_MENU = 108, // tree pane, on a recipe
    IDR_ITEM_MENU = 110,   // tree pane, on a book or chapter, or an empty tree
    IDR_VIEW_MENU = 111,   // recipe pane
    IDR_EDIT_MENU = 112,   // recipe text fields
};
