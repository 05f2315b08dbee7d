/*
 * Finds [[name]] and [[chapter/name]] links in recipe texts, resolves them to recipes and writes
 * link targets. Find reads one text, and FindIn and FindAll gather the links of a recipe or a
 * whole branch. Resolve walks the tree once for a whole list of targets, comparing case-folded
 * names. TargetFor and WriteOutwardInFull build new targets from a recipe's path, and the first
 * checks its short form through Resolve. Tree searches share Walk, so where several recipes fit,
 * the first in its order wins.
 */
#include "model/RecipeLinks.h"

#include <QHash>
#include <QSet>

#include <cstring>

namespace {

// Calls visit(folder, recipe) for every recipe below root in the tree's
// order: a folder's chapters before its own recipes. Stops when visit
// returns false. Chapters nest to any depth: no recursion.
template <class Visit>
void Walk(const CollectionFolder& root, Visit visit)
{
    // A folder on the way down and the index of the chapter to enter next.
    struct Level {
        const CollectionFolder* folder;
        size_t next;
    };
    std::vector<Level> stack{{&root, 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next < top.folder->m_chapters.size()) {
            // The index moves on before the push, which may reallocate the stack and leave top
            // dangling.
            const CollectionFolder* chapter = top.folder->m_chapters[top.next++].get();
            stack.push_back({chapter, 0});
            continue;
        }
        // Taken out of top before the pop destroys it.
        const CollectionFolder* folder = top.folder;
        stack.pop_back();
        for (RecipeNode* recipe : folder->m_recipes) {
            if (!visit(*folder, recipe))
                return;
        }
    }
}

QString Key(const QString& name)
{
    return RecipeLinks::NameKey(name);
}

// Whether the folders above a recipe end in the given parts (all but the
// last, which is the recipe's name).
bool PlaceEndsWith(const CollectionFolder& folder, const QStringList& parts)
{
    const CollectionFolder* f = &folder;
    // Matches from the innermost folder outwards: for "Soups/Hot/Borscht" it compares "Hot" with
    // the folder itself, then "Soups" with its parent. A single part skips the loop and fits any
    // folder. A folder without a book ends the path, so further parts fail there.
    for (qsizetype i = parts.size() - 2; i >= 0; --i, f = f->m_pParent) {
        if (!f || !f->m_pBook || Key(f->m_pBook->m_strName.ToString()) != Key(parts.at(i)))
            return false;
    }
    return true;
}

} // namespace

const std::vector<RcpText Recipe::*>& RecipeLinks::Fields()
{
    // FindIn stores a position in this list as the field of a link, so the order matters to
    // whoever reads it back.
    static const std::vector<RcpText Recipe::*> fields{&Recipe::m_strName, &Recipe::m_strIngredients,
                                                       &Recipe::m_strMethod, &Recipe::m_strNotes};
    return fields;
}

std::vector<RecipeLinks::Link> RecipeLinks::Find(QStringView text)
{
    std::vector<Link> links;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1String("[["), from);
        if (open < 0)
            break;
        qsizetype i = open + 2;
        while (i < text.size() && text[i] == QLatin1Char('['))
            ++i; // "[[[x]]" links x; the first bracket is text
        const qsizetype begin = i;
        // A target ends at any bracket or line break, so a link cannot span lines or hold a
        // bracket in its name.
        while (i < text.size() && text[i] != QLatin1Char(']') && text[i] != QLatin1Char('[')
               && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
            ++i;
        if (i + 1 < text.size() && text[i] == QLatin1Char(']') && text[i + 1] == QLatin1Char(']')) {
            // A blank target such as "[[ ]]" gives no link, but the scan still goes on behind it.
            const QString target = text.mid(begin, i - begin).trimmed().toString();
            // The start and length cover the brackets: "[[[x]]" has begin 3 and i 4, giving start
            // 1 and length 5.
            if (!target.isEmpty())
                links.push_back({begin - 2, i + 2 - (begin - 2), target});
            from = i + 2;
        } else {
            // Goes on from the last opening bracket, so a link behind a broken one is still found:
            // in "[[a[[b]]" the search resumes at 1 and next hits 3. This is past open, so the
            // loop advances.
            from = qMax(begin - 1, open + 1);
        }
    }
    return links;
}

bool RecipeLinks::MayHoldLinks(const RcpText& text)
{
    // The shortest link, "[[x]]", has five characters.
    if (text.size() < 5)
        return false;
    if (text.IsWide()) {
        const char16_t* wide = text.Wide();
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (wide[i] == u'[' && wide[i + 1] == u'[')
                return true;
        }
        return false;
    }
    // The bracket is the same single byte in code page 1251, so the stored bytes are searched
    // without decoding.
    const char* data = text.Data();
    const qsizetype size = text.Bytes();
    const char* p = data;
    while (const void* hit = std::memchr(p, '[', size_t(size - (p - data)))) {
        // Steps one byte past the hit, at most to the end of the text, where the next memchr gets
        // length 0 and finds nothing.
        p = static_cast<const char*>(hit) + 1;
        if (p < data + size && *p == '[')
            return true;
    }
    return false;
}

bool RecipeLinks::MayHoldLinks(const Recipe& recipe)
{
    for (RcpText Recipe::*field : Fields()) {
        if (MayHoldLinks(recipe.*field))
            return true;
    }
    return false;
}

void RecipeLinks::FindIn(RecipeNode& recipe, std::vector<Found>& found)
{
    const auto& fields = Fields();
    for (size_t f = 0; f < fields.size(); ++f) {
        const RcpText& text = recipe.*fields[f];
        // A cheap test on the stored form; only texts that pass are converted to a QString.
        if (!MayHoldLinks(text))
            continue;
        for (Link& link : Find(text.ToString()))
            found.push_back({&recipe, int(f), std::move(link)});
    }
}

std::vector<RecipeLinks::Found> RecipeLinks::FindAll(const CollectionFolder& folder)
{
    std::vector<Found> all;
    Walk(folder, [&](const CollectionFolder&, RecipeNode* recipe) {
        FindIn(*recipe, all);
        return true;
    });
    return all;
}

// Keeps the links whose answer may change when the item at row changes or gets newName. Only names
// are compared, not places, so a link may be kept although it still leads to the same recipe.
std::vector<RecipeLinks::Found> RecipeLinks::Touching(std::vector<Found> found, const CollectionFolder& parent,
                                                      int row, const QString& newName)
{
    if (found.empty())
        return found;
    // The names the links find by, and which links each may answer.
    QHash<QString, std::vector<size_t>> wanted;
    QSet<qsizetype> sizes;
    for (size_t i = 0; i < found.size(); ++i) {
        const QString& target = found[i].link.target;
        for (const QString& name : NamesFound(target)) {
            std::vector<size_t>& links = wanted[Key(name)];
            // A target without a slash yields the same name twice; the test on the last entry
            // keeps its index from being listed twice.
            if (links.empty() || links.back() != i)
                links.push_back(i);
            sizes.insert(name.size());
        }
    }
    std::vector<bool> touched(found.size(), false);
    const auto mark = [&](const QString& name) {
        const auto it = wanted.constFind(Key(name));
        if (it != wanted.constEnd()) {
            for (const size_t i : *it)
                touched[i] = true;
        }
    };
    // The new name counts too, since a link that found nothing, or another recipe, may now find
    // this one.
    if (!newName.isEmpty())
        mark(newName);
    if (const RecipeNode* recipe = parent.RecipeAt(row)) {
        mark(recipe->m_strName.ToString());
    } else if (const CollectionFolder* branch = parent.ChapterAt(row)) {
        // For a chapter, each recipe below it counts: a link's path ends in the recipe's name, so
        // that name finds the link even when only a folder above changes.
        Walk(*branch, [&](const CollectionFolder&, RecipeNode* r) {
            if (sizes.contains(r->m_strName.size()))
                mark(r->m_strName.ToString());
            return true;
        });
    }
    std::vector<Found> kept;
    for (size_t i = 0; i < found.size(); ++i) {
        if (touched[i])
            kept.push_back(std::move(found[i]));
    }
    return kept;
}

QStringList RecipeLinks::Parts(const QString& target)
{
    QStringList parts;
    // Empty parts are kept, so the list has at least one entry and callers may take back(). "Hot /
    // Borscht" gives "Hot" and "Borscht".
    for (const QString& part : target.split(QLatin1Char('/')))
        parts << part.trimmed();
    return parts;
}

QString RecipeLinks::NameKey(const QString& name)
{
    return name.toCaseFolded();
}

QStringList RecipeLinks::NamesFound(const QString& target)
{
    // The whole target is a name as well, because a recipe's own name may contain a slash:
    // "Salt/Pepper mix" is looked up as "Pepper mix" and as "Salt/Pepper mix".
    return {Parts(target).back(), target};
}

// Returns one entry per target in the same order, null where nothing answers. A recipe whose name
// and folders fit the parts is preferred; one whose whole name equals the target is the fallback.
std::vector<RecipeNode*> RecipeLinks::Resolve(const CollectionFolder& root, const QStringList& targets)
{
    std::vector<RecipeNode*> byPlace(size_t(targets.size()), nullptr);
    std::vector<RecipeNode*> byName(size_t(targets.size()), nullptr);
    std::vector<QStringList> parts;
    // Which targets each name may answer, and the lengths worth a look, so
    // that most recipes are passed over by the size of their name.
    QHash<QString, std::vector<size_t>> wanted;
    QSet<qsizetype> sizes;
    for (qsizetype t = 0; t < targets.size(); ++t) {
        parts.push_back(Parts(targets.at(t)));
        for (const QString& name : NamesFound(targets.at(t))) {
            // A target without a slash is listed twice under one key. The second turn changes
            // nothing, as byPlace is already set or the same test fails again.
            wanted[Key(name)].push_back(size_t(t));
            sizes.insert(name.size());
        }
    }
    qsizetype open = targets.size();
    Walk(root, [&](const CollectionFolder& folder, RecipeNode* recipe) {
        if (!sizes.contains(recipe->m_strName.size()))
            return true;
        const auto it = wanted.constFind(Key(recipe->m_strName.ToString()));
        if (it == wanted.constEnd())
            return true;
        for (const size_t t : *it) {
            const QStringList& p = parts[t];
            // The key may have been reached through the whole target, so the last part is compared
            // separately.
            const bool nameMatches = Key(p.back()) == it.key();
            if (!byPlace[t] && nameMatches && PlaceEndsWith(folder, p)) {
                byPlace[t] = recipe;
                --open;
            }
            // With a single part the whole target is the last part, which the place test has
            // already covered.
            if (!byName[t] && p.size() > 1 && Key(targets.at(qsizetype(t))) == it.key())
                byName[t] = recipe;
        }
        // Only matches by place close a target. One found by name stays open, since a better match
        // may come later in the walk.
        return open > 0;
    });
    for (size_t t = 0; t < byPlace.size(); ++t) {
        if (!byPlace[t])
            byPlace[t] = byName[t];
    }
    return byPlace;
}

RecipeNode* RecipeLinks::Resolve(const CollectionFolder& root, const QString& target)
{
    return Resolve(root, QStringList{target}).front();
}

const CollectionFolder* RecipeLinks::FolderOf(const CollectionFolder& root, const RecipeNode& recipe)
{
    const CollectionFolder* found = nullptr;
    Walk(root, [&](const CollectionFolder& folder, RecipeNode* r) {
        // Compares addresses, not names, so recipes with equal names are told apart. The result
        // stays null when the recipe is not below root.
        if (r != &recipe)
            return true;
        found = &folder;
        return false;
    });
    return found;
}

QStringList RecipeLinks::PathOf(const CollectionFolder& folder, const RecipeNode& recipe)
{
    QStringList path{recipe.m_strName.ToString()};
    // Stops at the first folder without a book, so the path starts with the outermost named one.
    for (const CollectionFolder* f = &folder; f && f->m_pBook; f = f->m_pParent)
        path.prepend(f->m_pBook->m_strName.ToString());
    return path;
}

QString RecipeLinks::TargetFor(const CollectionFolder& root, const RecipeNode& recipe, const QString& old)
{
    const CollectionFolder* folder = FolderOf(root, recipe);
    return folder ? TargetFor(root, *folder, recipe, old) : QString();
}

QString RecipeLinks::TargetFor(const CollectionFolder& root, const CollectionFolder& folder, const RecipeNode& recipe,
                               const QString& old)
{
    const QStringList path = PathOf(folder, recipe);
    // Keeps as many parts as the old target had, within the path's length: with old "Hot/Borscht"
    // and path Soups, Hot, Borscht, keep is 2 and the result "Hot/Borscht".
    const qsizetype keep = qBound(qsizetype(1), Parts(old).size(), path.size());
    const QString shortest = path.mid(path.size() - keep).join(QLatin1Char('/'));
    // Another recipe earlier in the tree may answer the short form; the full path is used then.
    if (Resolve(root, shortest) == &recipe)
        return shortest;
    return path.join(QLatin1Char('/'));
}

QStringList RecipeLinks::Candidates(const CollectionFolder& root, const QString& typed, int max)
{
    QStringList names;
    QSet<QString> seen;
    const QString wanted = typed.trimmed();
    Walk(root, [&](const CollectionFolder&, RecipeNode* recipe) {
        const QString name = recipe->m_strName.ToString();
        // Names that differ only in case are offered once, in the spelling met first.
        if (!name.trimmed().isEmpty() && name.contains(wanted, Qt::CaseInsensitive) && !seen.contains(Key(name))) {
            seen.insert(Key(name));
            names << name;
        }
        // Ends the walk as soon as the list is full.
        return names.size() < max;
    });
    return names;
}

int RecipeLinks::WriteOutwardInFull(const std::vector<Recipe*>& copies, const CollectionFolder& root,
                                    const std::function<bool(const RecipeNode* target)>& inside)
{
    struct Place {
        Recipe* copy;
        RcpText Recipe::*field;
        Link link;
    };
    std::vector<Place> places;
    QStringList targets;
    for (Recipe* copy : copies) {
        if (!MayHoldLinks(*copy))
            continue;
        for (RcpText Recipe::*field : Fields()) {
            for (const Link& link : Find((copy->*field).ToString())) {
                // places and targets grow together, so found[i] below answers places[i].
                places.push_back({copy, field, link});
                targets << link.target;
            }
        }
    }
    if (places.empty())
        return 0;
    const std::vector<RecipeNode*> found = Resolve(root, targets);
    int written = 0;
    // From the last link back, so the places of those before stay right.
    for (size_t i = places.size(); i-- > 0;) {
        RecipeNode* target = found[i];
        // Links that lead nowhere, or to a recipe the caller counts as inside, stay as written.
        if (!target || inside(target))
            continue;
        const CollectionFolder* folder = FolderOf(root, *target);
        if (!folder)
            continue;
        const QString full = PathOf(*folder, *target).join(u'/');
        // A target that is already the full path, in whatever case, is neither rewritten nor
        // counted.
        if (full.compare(places[i].link.target, Qt::CaseInsensitive) == 0)
            continue;
        RcpText& text = places[i].copy->*places[i].field;
        // Read again for each link, as an earlier turn may have rewritten a later link in the same
        // field.
        QString value = text.ToString();
        value.replace(places[i].link.start, places[i].link.length, LinkText(full));
        text = value;
        ++written;
    }
    // Counts rewritten links, not recipes.
    return written;
}
