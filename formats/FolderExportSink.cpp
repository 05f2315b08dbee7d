/*
 * Turns the stream of BeginBook, AddRecipe and EndBook calls into nested folders, leaving the
 * files' layout to the virtual methods of a format. The stack m_levels mirrors the folder being
 * filled: its last entry holds the names taken there, and its link parts give the way between
 * pages. LinkRecipes may first run the same calls through two passes that write nothing, one
 * gathering link targets and one working out where pages will go. Those places hold only if names
 * are taken in the same order in the Places and Write passes, so any change to naming must apply
 * to both.
 */
#include "formats/FolderExportSink.h"

#include "formats/ExportedBook.h"
#include "formats/ExportedRecipe.h"
#include "formats/PictureBytes.h"
#include "model/CollectionEdit.h"
#include "model/RecipeLinks.h"
#include "storage/ArchiveException.h"
#include "storage/ExportFolder.h"

namespace {

// Keeps the pictures whose bytes could be read, and returns their names
// (names holds one for each picture).
QStringList KeepReadable(std::vector<ExportedRecipe::Picture>& pictures, const QStringList& names)
{
    QStringList written;
    std::vector<ExportedRecipe::Picture> readable;
    for (size_t i = 0; i < pictures.size() && qsizetype(i) < names.size(); ++i) {
        // The name is dropped along with its picture, so the two lists stay parallel, but it
        // remains taken in the folder.
        if (pictures[i].bytes.isEmpty())
            continue;
        written << names.at(qsizetype(i));
        readable.push_back(std::move(pictures[i]));
    }
    pictures = std::move(readable);
    return written;
}

} // namespace

FolderExportSink::FolderExportSink(ExportFolder& folder) : m_folder(folder)
{
}

// OwnNames is pure virtual, so this cannot run from the base constructor. The top level must exist
// before Names() is used, as that reads the last level.
void FolderExportSink::StartTop()
{
    m_levels.clear();
    m_bookNames.clear();
    m_levels.emplace_back();
    for (const QString& name : OwnNames())
        Names().Reserve(name);
}

void FolderExportSink::SetProgressHook(ProgressHook hook, qint64 total)
{
    m_progress = std::move(hook);
    m_nTotal = total;
}

QString FolderExportSink::LinkPart(const QString& name)
{
    QString out;
    const QByteArray bytes = name.toUtf8();
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        const bool keep = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (keep)
            continue;
        out += QString::fromUtf8(bytes.mid(start, i - start));
        // A space becomes "%20" and '/' becomes "%2F". Cutting here never splits a character,
        // since every byte of a multi-byte UTF-8 sequence is 0x80 or above and is kept.
        out += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
        start = i + 1;
    }
    out += QString::fromUtf8(bytes.mid(start));
    return out;
}

QString FolderExportSink::UpToTop() const
{
    return QStringLiteral("../").repeated(Depth());
}

QString FolderExportSink::LinkToCurrent() const
{
    // Level 0 is the top folder, which has no link part.
    QString link;
    for (size_t i = 1; i < m_levels.size(); ++i)
        link += m_levels[i].link + u'/';
    return link;
}

void FolderExportSink::LinkRecipes(const Sender& send)
{
    m_linkPlaces.clear();
    m_targets.clear();
    m_pass = Pass::Targets;
    try {
        send(*this);
        if (!m_targets.isEmpty()) {
            // A recipe no target can name is of no interest: its name and
            // place are not kept.
            for (const QString& target : std::as_const(m_targets))
                for (const QString& name : RecipeLinks::NamesFound(target))
                    m_wantedNames.insert(RecipeLinks::NameKey(name));
            m_pFound = std::make_unique<RcpBookList>();
            m_pass = Pass::Places;
            // Naming starts afresh, with the same reserved names the Write pass will begin with.
            StartTop();
            send(*this);
            // Resolve's answers are matched to the targets by index, so both uses need this one
            // fixed list.
            const QStringList targets(m_targets.begin(), m_targets.end());
            const CollectionEdit found(*m_pFound);
            const std::vector<RecipeNode*> recipes = RecipeLinks::Resolve(found.Root(), targets);
            for (qsizetype i = 0; i < targets.size(); ++i)
                if (const RecipeNode* recipe = recipes[size_t(i)])
                    m_linkPlaces.insert(targets.at(i), m_foundPlaces.value(recipe));
        }
    } catch (...) {
        // The pass is put back even on failure; otherwise a later export through this sink would
        // write nothing.
        m_pass = Pass::Write;
        throw;
    }
    m_pass = Pass::Write;
    m_targets.clear();
    m_wantedNames.clear();
    // The keys point at records owned by m_pFound, so they go before it does.
    m_foundPlaces.clear();
    m_foundPath.clear();
    m_pFound.reset();
    // Forgets the names taken in the Places pass; left in, they would still count as taken when
    // the same names are asked for again in writing.
    StartTop();
}

void FolderExportSink::NoteTargets(const Recipe& recipe)
{
    // The texts an export shows as text; the name stands as it is.
    for (const RcpText* text : {&recipe.m_strIngredients, &recipe.m_strMethod, &recipe.m_strNotes}) {
        if (!RecipeLinks::MayHoldLinks(*text))
            continue;
        for (const RecipeLinks::Link& link : RecipeLinks::Find(text->UpToZero().ToString()))
            m_targets.insert(link.target);
    }
}

// Adds a record with only a name to the innermost open book. A recipe outside any book is not
// noted, so no link leads to it.
void FolderExportSink::NotePlace(const Recipe& recipe, const QString& page)
{
    if (!m_wantedNames.contains(RecipeLinks::NameKey(recipe.m_strName.ToString())) || m_foundPath.empty())
        return;
    RecipeNode* found = m_foundPath.back()->m_recipes.InsertNew(nullptr, false);
    found->m_strName = recipe.m_strName;
    m_foundPlaces.insert(found, LinkToCurrent() + LinkPart(page));
}

// Drops the leading folders both paths share, then climbs out of the rest. From "Soups/Cold" to
// "Soups/Stew.md" one folder is common, giving "../Stew.md". The test on common + 1 keeps the
// page's own name from being compared with a folder.
QString FolderExportSink::PageFrom(const QString& place) const
{
    // Both are made of LinkPart names, so '/' parts them and nothing else.
    const QStringList to = place.split(u'/');
    int common = 0;
    const int depth = Depth();
    while (common < depth && common + 1 < int(to.size()) && to.at(common) == m_levels[size_t(common) + 1].link)
        ++common;
    return QStringLiteral("../").repeated(depth - common) + to.mid(common).join(u'/');
}

FolderExportSink::PageFinder FolderExportSink::Pages() const
{
    if (m_linkPlaces.isEmpty())
        return {};
    // The finder reads m_levels when called, so its answer follows the current folder; it must not
    // outlive the sink.
    return [this](const QString& target) {
        const auto place = m_linkPlaces.constFind(target);
        return place == m_linkPlaces.constEnd() ? QString() : PageFrom(*place);
    };
}

void FolderExportSink::BeginBook(const RcpBook& book, int)
{
    if (m_pass == Pass::Targets)
        return;
    const QString name = ExportedBook::NameOf(book);
    // Taken before the new level is pushed, so the name is claimed in the parent folder.
    const QString folder = Names().Take(name, QString());
    if (m_pass == Pass::Write) {
        StartFolder(name, folder);
        m_folder.Enter(folder);
    } else {
        RcpBookList& list = m_foundPath.empty() ? *m_pFound : m_foundPath.back()->m_chapters;
        m_foundPath.push_back(list.InsertNew(nullptr, false));
        m_foundPath.back()->m_strName = book.m_strName;
    }
    m_levels.emplace_back();
    m_levels.back().link = LinkPart(folder);
    for (const QString& own : OwnNames())
        Names().Reserve(own);
    // The book's pictures lie in its own folder, named before its chapters
    // and recipes are.
    const RcpBookExtras* extras = book.GetExtras();
    const QStringList pictures = TakePictureNames(name, extras ? &extras->m_pictures : nullptr);
    m_bookNames.append(name);
    if (m_pass == Pass::Write) {
        // Only the Write pass builds the exported book; names and types were enough until here.
        ExportedBook exported = ExportedBook::From(book);
        const QStringList written = KeepReadable(exported.pictures, pictures);
        EnterFolder(exported, written);
    }
}

QStringList FolderExportSink::TakePictureNames(const QString& name, const std::vector<RcpPicture>* pictures)
{
    QStringList names;
    if (pictures)
        for (const RcpPicture& picture : *pictures)
            names << Names().Take(name, PictureBytes::Suffix(picture.m_strType));
    return names;
}

void FolderExportSink::AddRecipe(const Recipe& recipe)
{
    if (m_pass == Pass::Targets) {
        NoteTargets(recipe);
        return;
    }
    const QString name = ExportedRecipe::NameOf(recipe);
    const RcpRecipeExtras* extras = recipe.GetExtras();
    // Picture names come before the page's in both passes; swapping them in one could give the
    // page another name than its links use.
    const QStringList pictures = TakePictureNames(name, extras ? &extras->m_pictures : nullptr);
    const QString page = Names().Take(name, PageSuffix());
    if (m_pass == Pass::Places) {
        NotePlace(recipe, page);
        return;
    }
    ExportedRecipe exported = ExportedRecipe::From(recipe);
    const QStringList written = KeepReadable(exported.pictures, pictures);
    WriteRecipe(exported, recipe, written, page);
    // Counted in the Write pass alone. With 100 recipes the hook is called once, at 64.
    ++m_nDone;
    if (m_progress && m_nDone % 64 == 0 && !m_progress(m_nDone, m_nTotal))
        throw ArchiveException(ArchiveException::cancelled);
}

void FolderExportSink::EndBook()
{
    if (m_pass == Pass::Targets)
        return;
    // LeaveFolder runs while the level, the book name and the folder are still current, so the
    // format can still use Depth() and Names().
    if (m_pass == Pass::Write)
        LeaveFolder();
    else if (!m_foundPath.empty())
        m_foundPath.pop_back();
    m_bookNames.removeLast();
    m_levels.pop_back();
    if (m_pass == Pass::Write)
        m_folder.Leave();
}

QString FolderExportSink::WithLinks(const QString& text, const PageFinder& pages,
                                    const std::function<QString(const QString& piece, bool atStart)>& plain,
                                    const std::function<QString(const QString& target, const QString& page)>& link)
{
    if (!pages || !text.contains(QLatin1String("[[")))
        return plain(text, true);
    QString out;
    qsizetype done = 0;
    for (const RecipeLinks::Link& found : RecipeLinks::Find(text)) {
        const QString page = pages(found.target);
        // An unresolved link leaves done where it was, so its raw text goes out with the next
        // plain piece.
        if (page.isEmpty())
            continue;
        out += plain(text.mid(done, found.start - done), done == 0);
        out += link(found.target, page);
        done = found.start + found.length;
    }
    // "Use [[Stock]] now" gives plain("Use ", true), the link, then plain(" now", false). A link
    // at the very start still yields an empty first piece.
    out += plain(text.mid(done), done == 0);
    return out;
}
