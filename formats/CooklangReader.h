#pragma once

#include "formats/ImportedRecipe.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// Reads one Cooklang recipe: metadata from YAML front matter and ">> key:
// value" lines, the steps with their marked ingredients (@item{qty%unit}
// and @word), cookware (#pot{}) and timers (~{10%minutes}), sections
// ("= Dough"), notes ("> ...") and comments ("-- ...", "[- ... -]"). The
// ingredients become lines "qty unit item" in order of first mention, the
// steps the method, their marks turned into plain words.
class CooklangReader
{
public:
    // A .cook file is a text somebody wrote by hand; larger is something else.
    static constexpr qint64 kMaxSize = qint64(16) << 20;

    // The recipe of a file's text; name is what it is called when the file
    // gives no title (its file's name). false when there is nothing in it.
    static bool Read(QStringView text, const QString& name, ImportedRecipe* recipe);

    // Whether a text's start reads as Cooklang: metadata lines, front
    // matter with a recipe's keys, or marks with braces.
    static bool LooksLikeCooklang(const QByteArray& head);
};
