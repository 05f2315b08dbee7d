/*
 * Turns Cooklang text into an ImportedRecipe. Read takes off the front matter, then the comments,
 * then goes line by line through metadata, notes, section titles and step text, which gathers
 * until a blank line, a note or a section ends it. Both kinds of metadata end in TakeMeta, which
 * maps keys to fields. Marks in steps and notes go through ReadMark; their words stay in the text
 * while ingredients and cookware are collected on the side. LooksLikeCooklang stands apart and
 * tests only the start of a text against patterns.
 */
#include "formats/CooklangReader.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// One entry of the front matter or of a ">>" line. When list has items, TakeMeta uses them and
// passes over value.
struct Meta {
    QString key;  // lower case; a nested key as "source.url"
    QString value;
    QStringList list;  // the items of a YAML list
};

QString Unquote(QString text)
{
    text = text.trimmed();
    // One matching pair of quotes comes off. A lone quote both starts and ends the text, so
    // without the length check it would be taken for a pair.
    if (text.size() >= 2 && ((text.startsWith(u'"') && text.endsWith(u'"')) || (text.startsWith(u'\'') && text.endsWith(u'\''))))
        text = text.mid(1, text.size() - 2);
    return text.trimmed();
}

// "[a, b]" as its items.
QStringList FlowList(const QString& value)
{
    QStringList items;
    if (!value.startsWith(u'[') || !value.endsWith(u']'))
        return items;
    for (const QString& item : value.mid(1, value.size() - 2).split(u','))
        if (!Unquote(item).isEmpty())
            items.append(Unquote(item));
    return items;
}

// The YAML of the front matter as far as recipes use it: scalars, lists in
// either style, and one level of nested keys.
std::vector<Meta> FrontMatter(const QStringList& lines)
{
    std::vector<Meta> meta;
    QString parent;
    // A comment runs from " #" to the end of the line, outside quotes.
    static const QRegularExpression comment(QStringLiteral("\\s+#[^\"']*$"));
    for (const QString& raw : lines) {
        const QString line = QString(raw).remove(comment);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const bool indented = line.startsWith(u' ') || line.startsWith(u'\t');
        const QString trimmed = line.trimmed();
        // An item joins the latest entry, which is the key above it: "tags:" followed by "  -
        // soup" gives tags the list {soup}.
        if (indented && trimmed.startsWith(QLatin1String("- ")) && !meta.empty()) {
            meta.back().list.append(Unquote(trimmed.mid(2)));
            continue;
        }
        const qsizetype colon = trimmed.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString key = trimmed.left(colon).trimmed().toLower();
        const QString value = trimmed.mid(colon + 1).trimmed();
        // A key at the margin ends the reach of the parent before it.
        if (!indented)
            parent.clear();
        Meta item{indented && !parent.isEmpty() ? parent + u'.' + key : key, Unquote(value), FlowList(value)};
        if (!item.list.isEmpty())
            item.value.clear();
        // A key without a value may head nested keys or a list, so it becomes the parent and is
        // stored as well. If no items join it, TakeMeta skips it as empty.
        if (!indented && value.isEmpty())
            parent = key;
        meta.push_back(std::move(item));
    }
    return meta;
}

// How far from its opening bracket a note's end is looked for. Past that the bracket stays
// ordinary text, so an unclosed one cannot swallow a long stretch.
constexpr qsizetype kMaxNote = 500;

bool IsWordChar(QChar c)
{
    // Combining marks count, so that a word written with separate accents is not cut at the first
    // of them.
    return c.isLetterOrNumber() || c == u'_' || c.category() == QChar::Mark_NonSpacing;
}

// One mark of a step: @ingredient, #cookware or ~timer.
struct Mark {
    QString name;
    QString quantity;
    QString unit;
    QString note;
};

// Reads the mark that starts after text[at] (its sign), moving at past it.
Mark ReadMark(QStringView text, qsizetype& at)
{
    Mark mark;
    qsizetype i = at + 1;
    // Modifiers of newer files: optional, hidden, a reference.
    while (i < text.size() && (text[i] == u'?' || text[i] == u'-' || text[i] == u'&' || text[i] == u'+'))
        ++i;
    const qsizetype start = i;
    // A name of several words needs braces, so the brace is looked for ahead. Another sign before
    // it means this mark has none: in "@salt and @olive oil{}" the first mark is just "salt" and
    // the second "olive oil".
    qsizetype brace = -1;
    for (qsizetype j = i; j < text.size(); ++j) {
        const QChar c = text[j];
        if (c == u'{') {
            brace = j;
            break;
        }
        if (c == u'@' || c == u'#' || c == u'~' || c == u'}' || c == u'\n')
            break;
    }
    if (brace >= 0) {
        mark.name = text.mid(start, brace - start).toString().simplified();
        // An unclosed brace takes in the rest of the text, which is no more than one line as Read
        // calls this.
        const qsizetype close = text.indexOf(u'}', brace);
        const QStringView inside = text.mid(brace + 1, (close < 0 ? text.size() : close) - brace - 1);
        const qsizetype percent = inside.indexOf(u'%');
        // "{2%tbsp}" gives the quantity 2 and the unit tbsp; without a percent sign everything
        // inside is the quantity.
        mark.quantity = (percent < 0 ? inside : inside.left(percent)).toString().simplified();
        // A star at the end of the quantity is no part of it: "{2*%cups}" gives 2 and cups.
        if (mark.quantity.endsWith(u'*'))
            mark.quantity.chop(1);
        mark.quantity = mark.quantity.trimmed();
        if (percent >= 0)
            mark.unit = inside.mid(percent + 1).toString().simplified();
        i = close < 0 ? text.size() : close + 1;
    } else {
        // Without braces the name is a single word: "@salt." gives "salt" and leaves the dot to
        // the step.
        while (i < text.size() && IsWordChar(text[i]))
            ++i;
        mark.name = text.mid(start, i - start).toString();
    }
    // "@onion{1}(diced)": how it is prepared, in a few words.
    if (i < text.size() && text[i] == u'(') {
        // The slice starts at 0 and is cut only at its end, so close is an index into text itself.
        const qsizetype close = text.mid(0, std::min(text.size(), i + kMaxNote)).indexOf(u')', i);
        if (close > i) {
            mark.note = text.mid(i + 1, close - i - 1).toString().simplified();
            i = close + 1;
        }
    }
    // At least the sign has been passed by now, so the caller's loop moves on even when the mark
    // is empty.
    at = i;
    return mark;
}


// Comments out, block ones across lines too.
QString WithoutComments(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.mid(i).startsWith(u"[-")) {
            const qsizetype end = text.indexOf(u"-]", i + 2);
            // A block that is never closed runs to the end of the text.
            i = end < 0 ? text.size() : end + 2;
            continue;
        }
        if (text.mid(i).startsWith(u"--")) {
            const qsizetype end = text.indexOf(u'\n', i);
            // The newline itself stays, or the next line would run on from this one and a blank
            // line after it could be lost.
            i = end < 0 ? text.size() : end;
            continue;
        }
        out += text[i++];
    }
    return out;
}

bool IsAddress(const QString& text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Puts one entry into its field. Single fields keep the last value given, while tags add up and an
// unknown key becomes a note: "cuisine" with "thai" gives "Cuisine: thai". An entry without a
// value changes nothing, so it cannot wipe an earlier one.
void TakeMeta(const Meta& meta, ImportedRecipe& recipe)
{
    const QString& key = meta.key;
    const QString value = meta.list.isEmpty() ? meta.value : meta.list.join(QLatin1String(", "));
    if (value.isEmpty())
        return;
    const auto addTags = [&] {
        // Tags given as one value are split at commas, so "soup, quick" and "[soup, quick]" come
        // out the same.
        const QStringList names = meta.list.isEmpty() ? meta.value.split(u',') : meta.list;
        for (const QString& name : names)
            if (!name.simplified().isEmpty())
                recipe.tags.append(name.simplified());
        recipe.tags.removeDuplicates();
    };
    if (key == u"title" || key == u"name")
        recipe.name = value.simplified();
    else if (key == u"servings" || key == u"serves" || key == u"yield")
        recipe.servings = value;
    else if (key == u"tags" || key == u"tag" || key == u"category" || key == u"categories" || key == u"course")
        addTags();
    else if (key == u"author" || key == u"source.author")
        recipe.author = value;
    else if (key == u"source" || key == u"source.url" || key == u"source.name" || key == u"url")
        (IsAddress(value) ? recipe.url : recipe.source) = value;
    else if (key == u"description" || key == u"introduction")
        recipe.description = value;
    else if (key == u"prep time" || key == u"prep_time" || key == u"time.prep")
        recipe.prepTime = value;
    else if (key == u"cook time" || key == u"cook_time" || key == u"time.cook")
        recipe.cookTime = value;
    else if (key == u"time" || key == u"duration" || key == u"total time" || key == u"time required"
             || key == u"total_time")
        recipe.totalTime = value;
    else if (!key.isEmpty())
        recipe.notes.append(key.left(1).toUpper() + key.mid(1) + QLatin1String(": ") + value);
}

} // namespace

bool CooklangReader::LooksLikeCooklang(const QByteArray& head)
{
    static const QRegularExpression metadata(QStringLiteral("^>>\\s*[^:\\n]+:"), QRegularExpression::MultilineOption);
    // Braces are required, and within one line, since a bare @ or # is common in other texts. The
    // limit of 200 characters keeps each attempt short.
    static const QRegularExpression marks(QStringLiteral("[@#~][^@#~{}\\n]{0,200}\\{[^{}\\n]*\\}"));
    static const QRegularExpression front(
        QStringLiteral("^---\\r?\\n(?:.*\\n)*?(?:title|servings|tags|source|author|cook time|prep time)\\s*:"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(head.left(64 * 1024));
    return metadata.match(text).hasMatch() || marks.match(text).hasMatch() || front.match(text).hasMatch();
}

bool CooklangReader::Read(QStringView source, const QString& name, ImportedRecipe* recipe)
{
    QString text = source.toString();
    // Line ends are made alike and a byte order mark removed first, because the front matter is
    // recognised by "---" and a newline at the very start.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.startsWith(u'\xFEFF'))
        text.remove(0, 1);
    // Front matter: a first line "---" to the next.
    if (text.startsWith(QLatin1String("---\n"))) {
        const qsizetype end = text.indexOf(QLatin1String("\n---"), 3);
        // Without a closing line nothing is taken off, and the text is read on as the recipe's
        // body.
        if (end >= 0) {
            for (const Meta& meta : FrontMatter(text.mid(4, end - 4).split(u'\n')))
                TakeMeta(meta, *recipe);
            // The search starts just past the closing dashes, so whatever else stands on their
            // line goes with them.
            const qsizetype after = text.indexOf(u'\n', end + 4);
            text = after < 0 ? QString() : text.mid(after + 1);
        }
    }
    // This has to follow the front matter, whose "---" lines would themselves read as "--"
    // comments.
    text = WithoutComments(text);

    // The ingredients, a section's name among them as a line of its own.
    struct Entry {
        QString text;
        bool section;
    };
    std::vector<Entry> ingredients;
    QSet<QString> seenIngredients;
    QStringList cookware;
    QSet<QString> seenCookware;
    QString step;
    const auto endStep = [&] {
        const QString tidy = step.simplified();
        // Blank lines in a row, or a section right after one, find nothing gathered and add no
        // empty step.
        if (!tidy.isEmpty())
            recipe->method.append(tidy);
        step.clear();
    };
    // A line of a step or a note, its marks made words; what they name goes
    // into the ingredients and cookware.
    const auto markedText = [&](QStringView line) {
        QString out;
        qsizetype i = 0;
        while (i < line.size()) {
            const QChar c = line[i];
            // A sign counts only right before a word, a brace or, for an ingredient, a modifier.
            // In "bake @ 180" it stays as it is.
            if ((c == u'@' || c == u'#' || c == u'~') && i + 1 < line.size()
                && (IsWordChar(line[i + 1]) || line[i + 1] == u'{' || (c == u'@' && QStringView(u"?-&+").contains(line[i + 1])))) {
                const Mark mark = ReadMark(line, i);
                if (c == u'@') {
                    out += mark.name;
                    QString entry = ImportedRecipe::Words({mark.quantity, mark.unit, mark.name});
                    if (!mark.note.isEmpty())
                        entry += QLatin1String(" (") + mark.note + u')';
                    // Repeats are judged by the whole entry: "@salt" named twice makes one line,
                    // while 1 tsp and 2 tsp of salt make two. The set spans all sections, so an
                    // entry repeated in a later section is listed just under the first.
                    if (!entry.isEmpty() && !seenIngredients.contains(entry)) {
                        seenIngredients.insert(entry);
                        ingredients.push_back({entry, false});
                    }
                } else if (c == u'#') {
                    out += mark.name;
                    if (!mark.name.isEmpty() && !seenCookware.contains(mark.name)) {
                        seenCookware.insert(mark.name);
                        cookware.append(mark.name);
                    }
                } else {
                    // A timer reads as its time, as "10 minutes" for "~{10%minutes}". Its name
                    // shows only when it has no time.
                    const QString time = ImportedRecipe::Words({mark.quantity, mark.unit});
                    out += time.isEmpty() ? mark.name : time;
                }
                continue;
            }
            out += c;
            ++i;
        }
        return out;
    };
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            endStep();
            continue;
        }
        // This comes before the test for a note, as a metadata line begins with '>' too. It does
        // not end the step being gathered, so a step may go on after it.
        if (trimmed.startsWith(u">>")) {
            const QStringView rest = trimmed.mid(2);
            const qsizetype colon = rest.indexOf(u':');
            if (colon > 0)
                TakeMeta({rest.left(colon).toString().simplified().toLower(), rest.mid(colon + 1).toString().trimmed(), {}},
                         *recipe);
            continue;
        }
        if (trimmed.startsWith(u'>')) {
            endStep();
            recipe->notes.append(markedText(trimmed.mid(1)).simplified());
            continue;
        }
        if (trimmed.startsWith(u'=')) {
            endStep();
            QStringView title = trimmed;
            // Equals signs may stand on both sides and in any number: "== Dough ==" becomes
            // "Dough". A line of nothing else ends the step but names no section.
            while (title.startsWith(u'='))
                title = title.mid(1);
            while (title.endsWith(u'='))
                title.chop(1);
            if (!title.trimmed().isEmpty()) {
                // The title goes both ways, as a line of the method and as a heading among the
                // ingredients, which is dropped below if no ingredient follows it.
                recipe->method.append(title.trimmed().toString());
                ingredients.push_back({title.trimmed().toString(), true});
            }
            continue;
        }
        // A step's line, its marks made words.
        step += markedText(line);
        // Lines without a blank one between them are one step; the space keeps their words apart,
        // and endStep tidies any surplus.
        step += u' ';
    }
    // The last step may have no blank line after it.
    endStep();
    // A section with no ingredient of its own is no line of the ingredients.
    for (size_t k = 0; k < ingredients.size(); ++k)
        if (!ingredients[k].section || (k + 1 < ingredients.size() && !ingredients[k + 1].section))
            recipe->ingredients.append(ingredients[k].text);
    recipe->cookware = cookware.join(QLatin1String(", "));
    // The file's name serves only when no metadata gave a title.
    if (recipe->name.isEmpty())
        recipe->name = name.simplified();
    // Metadata and notes alone do not make a recipe: the result is then false, though the fields
    // they filled stay set.
    return !recipe->method.isEmpty() || !recipe->ingredients.isEmpty();
}
