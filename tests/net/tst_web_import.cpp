#include "LocalWebServer.h"

#include "cli/CliCommands.h"
#include "formats/CodePage.h"
#include "storage/CollectionFile.h"
#include "model/RcpBook.h"
#include "net/PageFetch.h"
#include "net/WebImport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray MmfRecipe(const QString& title, const QString& categories)
{
    return QStringList{"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: " + title,
                       " Categories: " + categories, "", "  1 c  Flour", "", "  Mix.", "MMMMM", ""}
        .join("\n")
        .toUtf8();
}

// Recipe names, notes, tags and sources of a book, chapters first.
QStringList Recipes(const RcpBook& book)
{
    QStringList names;
    for (const RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext)
        names << Recipes(*c);
    for (const RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext) {
        QStringList parts{r->m_strName};
        if (!r->m_strNotes.isEmpty())
            parts << QString(r->m_strNotes).replace("\r\n", " | ");
        if (const RcpRecipeExtras* extras = r->GetExtras())
            parts << "tags: " + extras->m_tags.join(", ") << "source: " + extras->m_strSource;
        names << parts.join(" | ");
    }
    return names;
}

const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0 a dish") + QByteArray(100000, 'j');

// A recipe page whose recipe names its picture at image.
QByteArray PictureRecipe(const QByteArray& image)
{
    return "<!DOCTYPE html><html><head><script type=\"application/ld+json\">"
           "{\"@context\": \"https://schema.org\", \"@type\": \"Recipe\", \"name\": \"Щи\","
           " \"image\": [\"" + image + "\", \"/other-size.jpg\"], \"recipeCategory\": \"Супы\","
           " \"keywords\": \"постное, зимнее\", \"recipeYield\": [\"4\", \"4 порции\"], \"prepTime\": \"PT20M\","
           " \"cookTime\": \"PT1H\", \"totalTime\": \"PT1H20M\", \"recipeIngredient\": [\"капуста\"]}"
           "</script></head><body>Щи</body></html>";
}

} // namespace

class TestWebImport : public QObject
{
    Q_OBJECT

private:
    LocalWebServer m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        m_server.Serve("/page", "text/plain", MmfRecipe("Щи", "Супы"));
        // A code page no guess considers: only the server's word tells it.
        m_server.Serve("/iso", "text/plain; charset=\"ISO-8859-5\"",
                       CodePage::Named("iso-8859-5")->Encode(QString::fromUtf8(MmfRecipe("Щи", "Супы"))));
        m_server.Serve("/html", "text/html", "<!DOCTYPE html><html><body>No recipe here</body></html>");
        // Compressed, the server says, but no compressed bytes.
        m_server.Serve("/packed", "text/html", "<html>not packed</html>", "Content-Encoding: gzip\r\n");
        // A page whose reading takes longer than its fetch.
        m_server.Serve("/long", "text/html",
                       "<html><head><script type=\"application/ld+json\">{\"@type\": \"Recipe\", \"name\": \"Щи\"}</script>"
                       "</head><body>"
                           + QByteArray("<div><p>Mix <b>well</b>, then <i>bake</i>.</p></div>\n").repeated(200000)
                           + "</body></html>");
        m_server.Serve("/schema", "text/html; charset=utf-8",
                       "<!DOCTYPE html><html><head><script type=\"application/ld+json\">"
                       "{\"@context\": \"https://schema.org\", \"@type\": \"Recipe\", \"name\": \"Щи\","
                       " \"recipeCategory\": \"Супы\", \"recipeIngredient\": [\"капуста\"]}"
                       "</script></head><body>Щи</body></html>");
        m_server.Serve("/img/shchi.jpg", "image/jpeg", kJpeg);
        m_server.Serve("/img/not-a-picture.jpg", "image/jpeg", "<html>a page</html>");
        m_server.Serve("/recipes/shchi", "text/html", PictureRecipe("../img/shchi.jpg"));
        m_server.Serve("/recipes/missing", "text/html", PictureRecipe("/img/missing.jpg"));
        m_server.Serve("/recipes/not-a-picture", "text/html", PictureRecipe("/img/not-a-picture.jpg"));
        m_server.Serve("/recipes/endless", "text/html", PictureRecipe("/endless"));
        m_server.Serve("/recipes/local", "text/html", PictureRecipe("file:///etc/passwd"));
        m_server.Serve("/recipes/inline", "text/html",
                       PictureRecipe("data:image/jpeg;base64," + kJpeg.toBase64()));
    }

    void redirectRule_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http to https") << "http://a/x" << "https://b/y" << true;
        QTest::newRow("http to http") << "http://a/x" << "http://b/y" << true;
        QTest::newRow("https to https") << "https://a/x" << "https://a/y" << true;
        QTest::newRow("https to http") << "https://a/x" << "http://a/x" << false;
        QTest::newRow("to another scheme") << "http://a/x" << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "http://a/x" << "ftp://a/x" << false;
    }
    void redirectRule()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        QCOMPARE(PageFetch::RedirectAllowed(QUrl(from), QUrl(to)), allowed);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("why");
        QTest::newRow("https") << " https://example.com/a.html\n" << "https://example.com/a.html" << "";
        QTest::newRow("typed without scheme") << "example.com/soup" << "http://example.com/soup" << "";
        QTest::newRow("ftp") << "ftp://example.com/a" << "" << "only http and https addresses can be imported";
        QTest::newRow("file") << "file:///tmp/a.mmf" << "" << "not a web address";
        QTest::newRow("empty") << "  " << "" << "no address given";
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QFETCH(QString, why);
        QString problem;
        QCOMPARE(PageFetch::ParseAddress(text, &problem).toString(), url);
        QCOMPARE(problem, why);
    }

    void charsets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("charset");
        QTest::newRow("none") << QByteArray("text/html") << "";
        QTest::newRow("plain") << QByteArray("text/html; charset=windows-1251") << "windows-1251";
        QTest::newRow("quoted, upper case") << QByteArray("text/plain;CHARSET=\"KOI8-R\" ; q=1") << "koi8-r";
    }
    void charsets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QString, charset);
        QCOMPARE(PageFetch::CharsetOf(contentType), charset);
    }

    // What a fetch ends with: the page (its recipes noting the address it
    // was read from in the end) or why there is none.
    void fetch_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("recipes");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("timeoutMs");
        const QString soup = "Щи | tags: Супы | source: ";
        const int deadline = PageFetch::kTimeoutMs;
        QTest::newRow("page") << QByteArray("/page") << soup + "/page" << "" << deadline;
        QTest::newRow("charset of the reply") << QByteArray("/iso") << soup + "/iso" << "" << deadline;
        QTest::newRow("five redirects") << QByteArray("/redirect/5") << soup + "/page" << "" << deadline;
        QTest::newRow("six redirects") << QByteArray("/redirect/6") << "" << "more than 5 redirects" << deadline;
        QTest::newRow("404") << QByteArray("/missing") << "" << "HTTP status 404 Not Found" << deadline;
        QTest::newRow("slow") << QByteArray("/slow") << "" << "no complete answer within 0.5 s" << 500;
        QTest::newRow("endless") << QByteArray("/endless") << "" << "page larger than 20 MB" << deadline;
        QTest::newRow("endless error page") << QByteArray("/endless-error") << "" << "page larger than 20 MB" << deadline;
        QTest::newRow("compressed bytes that do not unpack")
            << QByteArray("/packed") << ""
            << "the page's compressed bytes cannot be unpacked: they are damaged, or unpack to far more than a page"
            << deadline;
        // One deadline for the fetch and the reading together.
        QTest::newRow("read past the deadline") << QByteArray("/long") << "" << "not read within 0.3 s" << 300;
        QTest::newRow("schema.org page") << QByteArray("/schema") << "Щи | tags: Супы | source: /schema" << ""
                                         << deadline;
        QTest::newRow("no recipe") << QByteArray("/html") << ""
                                   << "not a recipe page: a web page without a schema.org recipe" << deadline;
    }
    void fetch()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, recipes);
        QFETCH(QString, problem);
        QFETCH(int, timeoutMs);
        RcpBook book;
        QStringList problems;
        const FileImport::Result result = WebImport::Import(
            m_server.Url(path), book, [&](qint64, const QString& why) { problems << why; }, {}, timeoutMs);
        QCOMPARE(problems.join('\n'), problem);
        QCOMPARE(Recipes(book).join('\n').replace(m_server.Url("").toString(), ""), recipes);
        QCOMPARE(result.recipes, recipes.isEmpty() ? 0 : 1);
    }

    // A recipe page brings its recipe's picture, fetched as the page was
    // (its first address only, read relative to the page), its tags,
    // servings, times and source; a picture that cannot be had is said
    // and the recipe kept without it.
    void pagePicture_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("problem");  // how it starts
        QTest::newRow("a picture beside the page") << QByteArray("/recipes/shchi") << kJpeg << "";
        QTest::newRow("a picture in the page") << QByteArray("/recipes/inline") << kJpeg << "";
        QTest::newRow("missing") << QByteArray("/recipes/missing") << QByteArray()
                                 << "picture /img/missing.jpg not fetched: HTTP status 404 Not Found";
        QTest::newRow("not a picture") << QByteArray("/recipes/not-a-picture") << QByteArray()
                                       << "picture /img/not-a-picture.jpg is no JPEG, PNG or WebP image";
        QTest::newRow("larger than a picture may be")
            << QByteArray("/recipes/endless") << QByteArray() << "picture /endless not fetched: ";
        QTest::newRow("no web address") << QByteArray("/recipes/local") << QByteArray() << "";
    }
    void pagePicture()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, picture);
        QFETCH(QString, problem);
        RcpBook book;
        QStringList problems;
        const FileImport::Result result =
            WebImport::Import(m_server.Url(path), book, [&](qint64, const QString& why) { problems << why; });
        QCOMPARE(result.recipes, 1);
        QCOMPARE(problems.size(), problem.isEmpty() ? 0 : 1);
        if (!problem.isEmpty())
            QVERIFY2(problems[0].replace(m_server.Url("").toString(), "").startsWith(problem), qPrintable(problems[0]));
        QVERIFY(book.m_chapters.m_pHead);
        const RecipeNode* recipe = book.m_chapters.m_pHead->m_recipes.m_pHead;
        QVERIFY(recipe && recipe->GetExtras());
        const RcpRecipeExtras& extras = *recipe->GetExtras();
        QCOMPARE(extras.m_pictures.size(), size_t(picture.isEmpty() ? 0 : 1));
        if (!picture.isEmpty()) {
            QCOMPARE(extras.m_pictures[0].m_strType, QString("image/jpeg"));
            QCOMPARE(extras.m_pictures[0].Bytes(), picture);
        }
        QCOMPARE(extras.m_tags, QStringList({"Супы", "постное", "зимнее"}));
        QCOMPARE(extras.m_dServings, 4.0);
        QCOMPARE(extras.m_strServingsUnit, QString("порции"));
        QCOMPARE(extras.m_nPrepMinutes, 20);
        QCOMPARE(extras.m_nCookMinutes, 60);
        QCOMPARE(extras.m_nTotalMinutes, 80);
        QCOMPARE(extras.m_strSource, m_server.Url(path).toString());
        QCOMPARE(recipe->m_strNotes, QString());
    }

    void noConnection()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        PageFetch page;
        QVERIFY(!page.Fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
        QVERIFY2(page.Error().startsWith("no connection: "), qPrintable(page.Error()));
    }

    // The command line takes addresses among its files: each page a book
    // named after it, each failure as "URL: why", the exit code as for files.
    void commandLine()
    {
        QTemporaryDir dir;
        const QString tvl = dir.filePath("c.tvl");
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        const QString page = m_server.Url("/page").toString();
        const QString missing = m_server.Url("/missing").toString();
        const int code = RunCli({"tarvel", "--import", page, missing, "gopher://x/", "--into", tvl}, out, err);
        QCOMPARE(QString::fromUtf8(err.data()),
                 missing + ": HTTP status 404 Not Found\n"
                     + "gopher://x/: only http and https addresses can be imported\n"
                     + "1 recipes imported from 1 files, 0 skipped\n");
        QCOMPARE(code, 1);
        RcpBookList books;
        ReadCollectionFile(tvl, books);
        QVERIFY(books.m_pHead);
        QCOMPARE(books.m_pHead->m_strName, QString("page"));
        QCOMPARE(Recipes(*books.m_pHead), QStringList("Щи | tags: Супы | source: " + page));
        QVERIFY(!books.m_pHead->m_pNext);
    }
};

QTEST_GUILESS_MAIN(TestWebImport)
#include "tst_web_import.moc"
