/*
 * Finds recipe links that lead to no recipe and reports each with the place of the recipe that
 * holds it. The collections are loaded in full before the first link is checked, because a link
 * that fails in its own collection is then tried in the others, in the order of the files. The
 * report is gathered in memory and written once at the end, so a file that cannot be read gives a
 * message on err and no partial list.
 */
#include "cli/CheckLinksCommand.h"

#include "cli/CliSupport.h"
#include "model/CollectionEdit.h"
#include "model/RecipeLinks.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include <memory>
#include <vector>

bool CheckLinksCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--check-links"));
}

int CheckLinksCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "List every link [[Name]] or [[Book/Chapter/Name]] of the collections FILE... that finds no recipe,\n"
        "as FILE: Book/Chapter/Recipe: [[target]]. Exit status: 0 none, 1 some or a file error, 2 usage."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption checkOption(QStringLiteral("check-links"), QStringLiteral("Check the links."));
    parser.addOptions({helpOption, checkOption});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Collections to check."),
                                 QStringLiteral("FILE..."));
    // parse() only records an error, where process() would print it and end the program. It skips
    // the first argument, so args must start with the program name.
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    if (parser.isSet(helpOption)) {
        out.write(parser.helpText().toLocal8Bit());
        return 0;
    }
    QStringList files;
    QSet<QString> named;
    for (const QString& file : parser.positionalArguments()) {
        if (file.isEmpty())
            return UsageError(err, QStringLiteral("FILE is an empty file name"), parser);
        // Repeats are found by absolute path, so a relative name and the full path of the same
        // file count once, and the first spelling is the one printed. Symbolic links are not
        // resolved: a link and its target count as two.
        const QString full = QFileInfo(file).absoluteFilePath();
        if (!named.contains(full))
            files << file;
        named.insert(full);
    }
    if (files.isEmpty())
        return UsageError(err, QStringLiteral("no collection file to check"), parser);
    if (!RegularFilesOrSay(err, files))
        return 1;

    // edit is declared after the books it is built on, so it is destroyed before them. Each
    // Collection is held by pointer, which keeps the address of books unchanged while the vector
    // grows.
    struct Collection {
        RcpBookList books;
        std::unique_ptr<CollectionEdit> edit;
    };
    std::vector<std::unique_ptr<Collection>> collections;
    for (const QString& file : files) {
        auto collection = std::make_unique<Collection>();
        if (!ReadCollectionOrSay(file, collection->books, err))
            return 1;
        collection->edit = std::make_unique<CollectionEdit>(collection->books);
        collections.push_back(std::move(collection));
    }

    QByteArray lines;
    for (size_t c = 0; c < collections.size(); ++c) {
        const CollectionFolder& root = collections[c]->edit->Root();
        const std::vector<RecipeLinks::Found> links = RecipeLinks::FindAll(root);
        if (links.empty())
            continue;
        QStringList targets;
        for (const RecipeLinks::Found& found : links)
            targets << found.link.target;
        // links, targets and resolved share one index; a null in resolved marks a link still
        // without a recipe.
        std::vector<RecipeNode*> resolved = RecipeLinks::Resolve(root, targets);
        // What its own collection lacks may be in another.
        for (size_t other = 0; other < collections.size(); ++other) {
            if (other == c)
                continue;
            // open holds the targets still missing and where holds their places in resolved. If
            // resolved is {A, null, null}, where is {1, 2}, and there[0] goes to resolved[1]. A
            // target not found here either stays null and is tried in the next collection.
            QStringList open;
            std::vector<size_t> where;
            for (size_t i = 0; i < resolved.size(); ++i) {
                if (!resolved[i]) {
                    open << targets.at(qsizetype(i));
                    where.push_back(i);
                }
            }
            if (open.isEmpty())
                break;
            const std::vector<RecipeNode*> there = RecipeLinks::Resolve(collections[other]->edit->Root(), open);
            for (size_t i = 0; i < where.size(); ++i)
                resolved[where[i]] = there[i];
        }
        const CollectionFolder* holderFolder = nullptr;
        const RecipeNode* lastHolder = nullptr;
        for (size_t i = 0; i < links.size(); ++i) {
            if (resolved[i])
                continue;
            // The folder is looked up again only when the holder changes, which saves work when
            // links of one recipe follow one another.
            if (links[i].holder != lastHolder) {
                lastHolder = links[i].holder;
                holderFolder = RecipeLinks::FolderOf(root, *lastHolder);
            }
            const QString place = holderFolder ? RecipeLinks::PathOf(*holderFolder, *lastHolder).join(QLatin1Char('/'))
                                               : lastHolder->m_strName.ToString();
            lines += (files.at(qsizetype(c)) + QStringLiteral(": ") + place + QStringLiteral(": ")
                      + RecipeLinks::LinkText(links[i].link.target) + QLatin1Char('\n'))
                         .toUtf8();
        }
    }
    // An empty report passes this test too, since writing no bytes returns 0.
    if (out.write(lines) != lines.size()) {
        Say(err, QStringLiteral("Could not write standard output."));
        return 1;
    }
    return lines.isEmpty() ? 0 : 1;
}
