#pragma once

#include <QStringList>
#include <QStringView>

// A method as steps, one at a time: each paragraph is a step, and a numbered
// line ("1.", "2)", "Шаг 3", "Step 4") always starts one. Paragraphs are
// parted by empty lines; in a method of numbered steps a step goes on to the
// next number; a method with neither has a paragraph on each line, as the
// recipe pane shows it. The lines of one step (text wrapped by an import) are
// joined with a space; a step's text is trimmed and otherwise as written.
class MethodSteps
{
public:
    static QStringList Split(QStringView method);
    // Whether the line begins with a step number.
    static bool IsNumbered(QStringView line);
};
