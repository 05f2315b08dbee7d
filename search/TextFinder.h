#pragma once

#include <QStringView>

// Plain substring search, character for character: a word is found anywhere
// in a text, also inside a longer word. Built for many short texts searched
// for a few short words.
class TextFinder
{
public:
    // True when needle occurs in text; an empty needle occurs in every text.
    static bool Contains(QStringView text, QStringView needle);
};
