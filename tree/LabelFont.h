#pragma once

#include "settings/AppSettings.h"

#include <QColor>
#include <QFont>

#include <optional>

// How the tree labels look: the font, and the text colour where the
// setting gives one.
struct LabelLook {
    QFont font;
    std::optional<QColor> color;
};

// The look of the labels from the tree font setting. With no font ever
// chosen, the built-in default (10-point "Times New Roman") becomes the
// setting, without a colour of its own; on a system whose font is Cyrillic
// the pane keeps its own look (no value) and the setting stays empty.
std::optional<LabelLook> TreeLabelLook(RcpFont& setting);
