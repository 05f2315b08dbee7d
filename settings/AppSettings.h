#pragma once

#include "settings/CharFormat.h"

#include <QColor>

#include <optional>

// A stored font. bEmpty: no font was ever chosen for this slot, so it holds
// the values read at start-up and is not written back.
struct RcpFont {
    CHARFORMAT cf;
    bool bEmpty = false;
};

struct RECT {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
    bool operator==(const RECT& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECT& o) const { return !(*this == o); }
};

// The largest values the Options sheet offers and the settings file is read with.
constexpr int kMaxAutosaveSeconds = 3600;
constexpr int kMaxBackupCount = 100;

// The application-wide settings: read once at start-up, written once at exit.
struct AppSettings {
    RcpFont m_fontTreeLabel;
    RcpFont m_fontName;
    RcpFont m_fontIngredients;
    RcpFont m_fontMethod;
    RcpFont m_fontNote;
    COLORREF m_crBackground = 0xFFFFFF;
    bool m_bDefaultBackground = true;
    RECT m_rectPageMargin{1800, 1440, 1800, 1440};
    bool m_bMaximized = false;
    RECT m_rectFrame;
    int m_nUnits = 1;
    // Seconds after the latest change by which unsaved work is kept for
    // recovery; 0 keeps none.
    int m_nAutosaveSeconds = 30;
    // How many earlier versions of a collection file a save keeps; 0 keeps none.
    int m_nBackupCount = 5;
    // The printed cookbook lets a recipe follow the one before on its page
    // when it fits there whole, instead of starting a new page.
    bool m_bCookbookFollowOn = false;
    // The glass a recipe's "стакан" means, in millilitres: 200 or 250.
    int m_nGlassMillilitres = 200;
    // Recipe panes opened from now on show amounts in grams and millilitres.
    bool m_bMetricUnits = false;
    // The shopping list's pane is shown in the main window.
    bool m_bShoppingListShown = false;
    // A picture added to a recipe or book over 2048 pixels on its longer
    // side is made that small.
    bool m_bShrinkPictures = true;
};

// The one settings object of the running program.
AppSettings& GetAppSettings();

// The recipe pane's background as the panes take it; none while the system's
// window colour is to be used.
std::optional<QColor> RecipePaneBackground(const AppSettings& settings);
