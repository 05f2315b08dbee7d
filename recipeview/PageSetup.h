#pragma once

#include "settings/AppSettings.h"

#include <QMargins>

// The page setup of a recipe pane: its print margins in twips, copied from
// the settings when the pane was made and changed by Page Setup. The pane
// keeps it; printing, the preview and the Page Setup dialog use it.
class PageSetup
{
public:
    explicit PageSetup(const RECT& margins) : m_rectMargin(margins) {}

    const RECT& GetMargins() const { return m_rectMargin; }
    void SetMargins(const RECT& margins) { m_rectMargin = margins; }
    // The margins as the page geometry counts them.
    QMargins Twips() const
    {
        return QMargins(m_rectMargin.left, m_rectMargin.top, m_rectMargin.right, m_rectMargin.bottom);
    }

private:
    RECT m_rectMargin;
};
