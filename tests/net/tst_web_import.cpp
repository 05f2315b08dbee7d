/*
 * Checks that web pages are fetched and imported as recipes, and that bad answers end in a named
 * problem within limits of time and memory. initTestCase fills two local servers, one plain and
 * one over TLS, with canned answers; the data-driven tests then pair a path with the recipes or
 * the problem expected. Helpers build bodies as recipe text, gzip and chunks, and flatten an
 * imported book into lines that can be compared. The TLS tests need a certificate made during
 * setup and are skipped without one. The servers run in this process, so memory figures include
 * their share.
 */
#include "LocalWebServer.h"

#include "cli/CliCommands.h"
#include "formats/CodePage.h"
#include "storage/CollectionFile.h"
#include "model/RcpBook.h"
#include "net/HttpResponseReader.h"
#include "net/PageFetch.h"
#include "net/WebImport.h"

#include <QBuffer>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

namespace {

// The empty last item ends the text with a line break, so copies can be put one after another and
// each still starts on its own line. With the title and category used most here it is 113 bytes of
// UTF-8.
QByteArray MmfRecipe(const QString& title, const QString& categories)
{
    return QStringList{"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: " + title,
                       " Categories: " + categories, "", "  1 c  Flour", "", "  Mix.", "MMMMM", ""}
        .join("\n")
        .toUtf8();
}

// data packed as gzip, copies times over.
QByteArray Gzip(const QByteArray& data, int copies = 1)
{
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    // On failure the result is empty.
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray packed;
    char out[1 << 16];
    for (int copy = 0; copy < copies; ++copy) {
        // The input is set back to the start of data for each copy, so a body of 100 MB can be
        // packed without ever lying in memory whole. zlib's field is not const, hence the cast.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = uInt(data.size());
        // Finishing with the last copy alone makes one gzip stream of all the copies, not one
        // stream for each.
        const int flush = copy + 1 == copies ? Z_FINISH : Z_NO_FLUSH;
        int result;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            result = deflate(&z, flush);
            // A full output buffer means more may be waiting, so deflate is called again. The last
            // copy goes on until zlib reports the end of the stream, or the trailer could be
            // missing.
            packed.append(out, qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    deflateEnd(&z);
    return packed;
}

// body in chunks of size bytes, the first with an extension, then a trailer.
QByteArray Chunked(const QByteArray& body, int size)
{
    // Sizes are written in hexadecimal, as chunked coding wants them: 10 bytes are announced as a.
    // With size 7 the first size line is 7;name=value and later ones are plain 7. The zero chunk
    // ends the body, and the trailer field and an empty line follow it.
    QByteArray chunked;
    for (qsizetype at = 0; at < body.size(); at += size) {
        const QByteArray chunk = body.mid(at, size);
        chunked += QByteArray::number(chunk.size(), 16) + (at ? "" : ";name=value") + "\r\n" + chunk + "\r\n";
    }
    return chunked + "0\r\nX-Checksum: 1\r\n\r\n";
}

// A page that comes in many TLS records.
QByteArray LargePage()
{
    // About 5.6 MB, which stays under the page limit of 20 MB.
    return MmfRecipe("Щи", "Супы").repeated(50000);
}

// Forgets the process's peak memory so far; false where the system does
// not let it.
bool ResetPeakMemory()
{
    // Writing 5 to this Linux file sets the peak back to what the process holds now. Where it
    // cannot be opened the caller gives up measuring.
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Reads the highest resident size since the last reset. The kernel gives it in kB, so a line of
// VmHWM: 20480 kB comes out as 20. Without the file or the line the answer is 0.
qint64 PeakMemoryMb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() >> 10;
    }
    return 0;
}

// Recipe names, notes, tags and sources of a book, chapters first.
QStringList Recipes(const RcpBook& book)
{
    // Chapters are walked by recursion and their recipes come before the book's own. Parts without
    // content are left out, so a recipe with tags and source but no notes gives Щи | tags: Супы |
    // source: and the address.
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

// The first three bytes are the signature of a JPEG; the rest is filler and no real image. The
// space after the last escape matters: the a of the text is a hex digit and would otherwise be
// read into it.
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0 a dish") + QByteArray(100000, 'j');

// A recipe page whose recipe names its picture at image.
QByteArray PictureRecipe(const QByteArray& image)
{
    // The second image address is served by nobody, so trying it would show up as a failure.
    // Yield, times and keywords are the source of the values pagePicture compares.
    return "<!DOCTYPE html><html><head><script type=\"application/ld+json\">"
           "{\"@context\": \"https://schema.org\", \"@type\": \"Recipe\", \"name\": \"Щи\","
           " \"image\": [\"" + image + "\", \"/other-size.jpg\"], \"recipeCategory\": \"Супы\","
           " \"keywords\": \"постное, зимнее\", \"recipeYield\": [\"4\", \"4 порции\"], \"prepTime\": \"PT20M\","
           " \"cookTime\": \"PT1H\", \"totalTime\": \"PT1H20M\", \"recipeIngredient\": [\"капуста\"]}"
           "</script></head><body>Щи</body></html>";
}

} // namespace

// Qt Test runs initTestCase first, then each test once for every row its _data slot adds. The
// tests share the two servers, whose answers stay as set up there.
class TestWebImport : public QObject
{
    Q_OBJECT

private:
    LocalWebServer m_server;
    // The same over TLS, with a certificate made for the run.
    LocalWebServer m_secure;
    QTemporaryDir m_certificateDir;
    // The run's own certificate, which is its own authority. It stays empty when TLS or the
    // openssl program is not to be had, and secure() skips its rows by that.
    QList<QSslCertificate> m_authority;

private slots:
    // The plain server is filled first, so that leaving early for want of TLS still gives the
    // other tests their answers. That return is no failure; the rows in secure() are then skipped.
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
        // The category of this recipe is expected back as its tag and the address of the page as
        // its source, the same as for the plain text recipe.
        m_server.Serve("/schema", "text/html; charset=utf-8",
                       "<!DOCTYPE html><html><head><script type=\"application/ld+json\">"
                       "{\"@context\": \"https://schema.org\", \"@type\": \"Recipe\", \"name\": \"Щи\","
                       " \"recipeCategory\": \"Супы\", \"recipeIngredient\": [\"капуста\"]}"
                       "</script></head><body>Щи</body></html>");
        m_server.Serve("/img/shchi.jpg", "image/jpeg", kJpeg);
        m_server.Serve("/img/not-a-picture.jpg", "image/jpeg", "<html>a page</html>");
        // Read relative to the page, ../img/shchi.jpg leads from /recipes/shchi to /img/shchi.jpg.
        // Taken as it stands it would match no answer of the server.
        m_server.Serve("/recipes/shchi", "text/html", PictureRecipe("../img/shchi.jpg"));
        m_server.Serve("/recipes/missing", "text/html", PictureRecipe("/img/missing.jpg"));
        m_server.Serve("/recipes/not-a-picture", "text/html", PictureRecipe("/img/not-a-picture.jpg"));
        m_server.Serve("/recipes/endless", "text/html", PictureRecipe("/endless"));
        m_server.Serve("/recipes/local", "text/html", PictureRecipe("file:///etc/passwd"));
        m_server.Serve("/recipes/inline", "text/html",
                       PictureRecipe("data:image/jpeg;base64," + kJpeg.toBase64()));

        const QByteArray soup = MmfRecipe("Щи", "Супы");
        const QByteArray plain = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
        // Pieces of 7 bytes cut through lines and, in places, through the two bytes of a Cyrillic
        // letter, so the body has to be joined before it is decoded. The 113 bytes make 16 full
        // chunks and one of a single byte.
        m_server.ServeRaw("/chunked", plain + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(soup, 7));
        m_server.Serve("/gzip", "text/plain", Gzip(soup), "Content-Encoding: gzip\r\n");
        // The chunks carry packed bytes, so a reader has to take the chunking off first and unpack
        // what is left.
        m_server.ServeRaw("/gzip-chunked",
                          plain + "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(Gzip(soup), 5));
        // 100 MB of blanks in about 100 KB.
        m_server.Serve("/bomb", "text/plain", Gzip(QByteArray(1 << 20, ' '), 100), "Content-Encoding: gzip\r\n");
        // The body is not packed at all: the fetch is expected to refuse by the name of the
        // coding, before it looks at the bytes.
        m_server.Serve("/zstd", "text/plain", soup, "Content-Encoding: zstd\r\n");
        // An answer of the 1xx kind is a head without a body, and the real answer comes after it
        // on the same connection.
        m_server.ServeRaw("/interim", "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n" + plain
                                          + "Content-Length: " + QByteArray::number(soup.size()) + "\r\n\r\n" + soup);
        // The length names the first recipe only.
        m_server.ServeRaw("/short-length", plain + "Content-Length: " + QByteArray::number(soup.size()) + "\r\n\r\n"
                                               + soup + MmfRecipe("Борщ", "Супы"));
        // Promises 100 bytes more than are sent before the connection closes, so the end must
        // count as a loss and not as a short page.
        m_server.ServeRaw("/long-length",
                          plain + "Content-Length: " + QByteArray::number(soup.size() + 100) + "\r\n\r\n" + soup);
        m_server.ServeRaw("/cut-head", "HTTP/1.1 200 OK\r\nContent-Ty");
        // The first chunk is well formed, so the bad size is met in the middle of a body. A minus
        // sign is no hex digit, though a lenient number parser would take it.
        m_server.ServeRaw("/bad-chunk-size", plain + "Transfer-Encoding: chunked\r\n\r\n5\r\nMMMMM\r\n-5\r\nMMMMM\r\n");
        // Six letters follow a size of 5, so the sixth stands where the line end should be.
        m_server.ServeRaw("/long-chunk", plain + "Transfer-Encoding: chunked\r\n\r\n5\r\nMMMMMM\r\n0\r\n\r\n");
        m_server.ServeRaw("/not-http", "<html><body>hello</body></html>\n");

        // A certificate for "localhost" only, trusted as its own authority.
        if (!QSslSocket::supportsSsl() || !m_certificateDir.isValid())
            return;
        // openssl makes a key and a certificate signed with that same key. -nodes leaves the key
        // without a passphrase, so it can be loaded without asking, and -subj keeps the program
        // from prompting for a name.
        QProcess openssl;
        openssl.setWorkingDirectory(m_certificateDir.path());
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                  "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj", "/CN=localhost",
                                  "-addext", "subjectAltName=DNS:localhost"});
        // Covers a program that is not installed, one that hangs for 30 seconds and one that
        // fails, for instance because it doesn't know an option.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return;
        QFile key(m_certificateDir.filePath("key.pem"));
        QVERIFY(key.open(QIODevice::ReadOnly));
        m_authority = QSslCertificate::fromPath(m_certificateDir.filePath("cert.pem"));
        QCOMPARE(m_authority.size(), 1);
        // From here on m_secure speaks TLS and its Url gives https. Until this call it would have
        // answered in plain HTTP.
        m_secure.Secure(m_authority.front(), QSslKey(&key, QSsl::Ec));
        m_secure.Serve("/page", "text/plain", soup);
        m_secure.Serve("/large", "text/plain", LargePage());
        // The target is an address on the plain server that does answer, so a failure of this row
        // comes from the rule on redirects and not from a missing page.
        m_secure.ServeRaw("/to-http", "HTTP/1.1 301 Moved\r\nLocation: " + m_server.Url("/page").toEncoded()
                                          + "\r\nContent-Length: 0\r\n\r\n");
    }

    // A redirect may go up from http to https but not down, and may not leave these two schemes.
    // The hosts are made up: the rule compares addresses and nothing is fetched.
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

    // Blanks and line ends around an address are dropped, and one typed without a scheme is taken
    // as http. An address that is refused comes back empty, with the reason in the last column.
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
        // Stays empty for a good address, which the second comparison checks as well.
        QString problem;
        QCOMPARE(PageFetch::ParseAddress(text, &problem).toString(), url);
        QCOMPARE(problem, why);
    }

    // The name is expected in lower case and without quotes, with the parameters after it cut off:
    // "KOI8-R" ; q=1 gives koi8-r.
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
        // Rows add the path of the page read last. For /redirect/5 that is /page, since the source
        // noted is the end of the chain and not its start.
        const QString soup = "Щи | tags: Супы | source: ";
        const int deadline = PageFetch::kTimeoutMs;
        QTest::newRow("page") << QByteArray("/page") << soup + "/page" << "" << deadline;
        QTest::newRow("charset of the reply") << QByteArray("/iso") << soup + "/iso" << "" << deadline;
        // These two rows lie on either side of the limit of 5: the fifth redirect still leads to
        // the page, the sixth is refused.
        QTest::newRow("five redirects") << QByteArray("/redirect/5") << soup + "/page" << "" << deadline;
        QTest::newRow("six redirects") << QByteArray("/redirect/6") << "" << "more than 5 redirects" << deadline;
        QTest::newRow("404") << QByteArray("/missing") << "" << "HTTP status 404 Not Found" << deadline;
        // The server sends a head and five letters and then falls silent, so the deadline is the
        // one thing that can end this fetch. It is kept short for the sake of the run's time.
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

        QTest::newRow("chunked, with an extension and a trailer") << QByteArray("/chunked") << soup + "/chunked" << ""
                                                                  << deadline;
        QTest::newRow("gzip") << QByteArray("/gzip") << soup + "/gzip" << "" << deadline;
        QTest::newRow("gzip in chunks") << QByteArray("/gzip-chunked") << soup + "/gzip-chunked" << "" << deadline;
        QTest::newRow("interim answer first") << QByteArray("/interim") << soup + "/interim" << "" << deadline;
        // One recipe is expected although two were sent: what comes after the announced length is
        // not part of the page.
        QTest::newRow("Content-Length shorter than the body")
            << QByteArray("/short-length") << soup + "/short-length" << "" << deadline;
        const QString cut = "connection lost: the server closed it before the end of its answer";
        QTest::newRow("Content-Length longer than the body") << QByteArray("/long-length") << "" << cut << deadline;
        QTest::newRow("closed in the head") << QByteArray("/cut-head") << "" << cut << deadline;
        // Here not one byte came, which is told apart from an answer that broke off.
        QTest::newRow("closed unanswered") << QByteArray("/hang-up") << ""
                                           << "connection lost: the server closed it without an answer" << deadline;
        QTest::newRow("bad chunk size") << QByteArray("/bad-chunk-size") << ""
                                        << "bad answer from the server: a bad chunk size" << deadline;
        QTest::newRow("chunk longer than its size") << QByteArray("/long-chunk") << ""
                                                    << "bad answer from the server: a chunk longer than its size"
                                                    << deadline;
        QTest::newRow("no HTTP") << QByteArray("/not-http") << "" << "bad answer from the server: no HTTP status line"
                                 << deadline;
        QTest::newRow("compressed as nothing we unpack")
            << QByteArray("/zstd") << "" << "the page comes compressed as \"zstd\", which cannot be unpacked" << deadline;
    }
    void fetch()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, recipes);
        QFETCH(QString, problem);
        QFETCH(int, timeoutMs);
        RcpBook book;
        QStringList problems;
        // No setting but the deadline differs from row to row. Each problem reported is collected,
        // so a second message for one failure would show in the comparison.
        const FileImport::Result result = WebImport::Import(
            m_server.Url(path), book, [&](qint64, const QString& why) { problems << why; }, {}, timeoutMs);
        QCOMPARE(problems.join('\n'), problem);
        // The server's port changes from run to run, so its address is cut out and the path is
        // left: source: /page.
        QCOMPARE(Recipes(book).join('\n').replace(m_server.Url("").toString(), ""), recipes);
        QCOMPARE(result.recipes, recipes.isEmpty() ? 0 : 1);
    }

    // The head's limits hold to the byte however the head is split into
    // reads.
    void headLimits_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("headBytes");
        QTest::addColumn<QString>("problem");
        const int max = HttpResponseReader::kMaxHeadBytes;
        QTest::newRow("100 fields") << 100 << 4000 << "";
        QTest::newRow("101 fields") << 101 << 4000 << "bad answer from the server: more than 100 header lines";
        QTest::newRow("64 KB") << 10 << max << "";
        QTest::newRow("a byte more") << 10 << max + 1 << "bad answer from the server: a head longer than 64 KB";
    }
    void headLimits()
    {
        QFETCH(int, fields);
        QFETCH(int, headBytes);
        QFETCH(QString, problem);
        // Fields of equal size but the first, which takes up the rest.
        const QByteArray status = "HTTP/1.1 200 OK\r\n";
        const QByteArray last = "Content-Length: 2\r\n";
        const QByteArray field = "X-Filler: 12345\r\n";
        // The 2 is the empty line at the end. For 100 fields and 4000 bytes: 4000 - 17 - 19 - 2 -
        // 17 * 98 leaves 2296 for the X-Fill line. Its name, colon, blank and line end take 10 of
        // them, so 2286 letters fill it.
        const int fill = headBytes - status.size() - last.size() - 2 - field.size() * (fields - 2);
        const QByteArray answer = status + "X-Fill: " + QByteArray(fill - 10, 'x') + "\r\n"
                                  + field.repeated(fields - 2) + last + "\r\nok";
        // Guards the sum above: the head has the size asked for and the two letters of the body
        // follow.
        QCOMPARE(answer.size(), headBytes + 2);
        // Whole, byte by byte and in pieces of 1000: the limits must not depend on where a read
        // happens to end, even between the two characters of a line end.
        for (const int piece : {int(answer.size()), 1, 1000}) {
            HttpResponseReader reader(1000);
            // Feeding stops at the first error, as a fetch would. The last piece may be shorter
            // than the others.
            for (qsizetype at = 0; at < answer.size() && reader.Error().isEmpty(); at += piece)
                reader.Feed(answer.constData() + at, std::min<qsizetype>(piece, answer.size() - at));
            QCOMPARE(reader.Error(), problem);
            // An answer that failed is not done and has no body, so a caller can't take part of it
            // for a page.
            QCOMPARE(reader.Done(), problem.isEmpty());
            QCOMPARE(reader.Body(), problem.isEmpty() ? QByteArray("ok") : QByteArray());
        }
    }

    // Servers that never stop sending: each ends at a limit or at the
    // deadline, not later, and holds no more in memory than a page.
    void hostileServers_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("maxMb");
        const QString longHead = "bad answer from the server: a head longer than 64 KB";
        QTest::newRow("endless headers") << QByteArray("/endless-headers")
                                         << "bad answer from the server: more than 100 header lines" << 1000 << 16;
        QTest::newRow("endless long headers") << QByteArray("/endless-long-headers") << longHead << 1000 << 16;
        QTest::newRow("header line without end") << QByteArray("/header-without-end") << longHead << 1000 << 16;
        QTest::newRow("status line without end") << QByteArray("/status-without-end") << longHead << 1000 << 16;
        QTest::newRow("head trickling past the deadline") << QByteArray("/trickle") << "no complete answer within 0.5 s"
                                                          << 500 << 16;
        QTest::newRow("endless chunks") << QByteArray("/endless-chunks") << "page larger than 20 MB" << 30000 << 64;
        QTest::newRow("gzip bomb") << QByteArray("/bomb") << "page larger than 20 MB" << 30000 << 64;
    }
    void hostileServers()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, problem);
        QFETCH(int, timeoutMs);
        QFETCH(int, maxMb);
        // The order counts: after the reset the peak equals what is in use now, so the difference
        // taken later is what this row added and not what an earlier test left behind.
        const bool measured = ResetPeakMemory();
        const qint64 before = PeakMemoryMb();
        QElapsedTimer clock;
        clock.start();
        QString error;
        {
            // The block ends the life of the fetch before the clock and the memory are read, so
            // the message has to be copied out first.
            PageFetch page(timeoutMs);
            QVERIFY(!page.Fetch(m_server.Url(path)));
            error = page.Error();
        }
        // Until the fetch is gone, with all it started.
        const qint64 took = clock.elapsed();
        // The extra second allows for a slow machine and for taking the fetch down.
        QVERIFY2(took < timeoutMs + 1000, qPrintable(QString("%1 ms").arg(took)));
        if (!measured)
            qWarning("peak memory cannot be reset here: not measured");
        else
            QVERIFY2(PeakMemoryMb() - before < maxMb, qPrintable(QString("%1 MB more").arg(PeakMemoryMb() - before)));
        // Compared last, so that a row which fails on time or memory says so first.
        QCOMPARE(error, problem);
    }

    // What the server is asked, over IPv4 and IPv6.
    void request_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("IPv4") << "127.0.0.1" << "127.0.0.1";
        QTest::newRow("IPv6") << "::1" << "[::1]";
    }
    // Compares the request byte for byte, so a change to a header the fetch sends, or to their
    // order, has to be made here too.
    void request()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        LocalWebServer server{QHostAddress(address)};
        if (!server.isListening())
            QSKIP("no loopback address of this family here");
        // The server looks up the whole target with its query. The page is therefore found only if
        // the Cyrillic letters go out percent-encoded in UTF-8, just as written here.
        server.Serve("/page?q=%D1%89%D0%B8&n=1", "text/plain", MmfRecipe("Щи", "Супы"));
        QUrl url = server.Url("/page");
        url.setQuery("q=щи&n=1");
        // A fragment is for the reader of a page and is not sent, so it must be missing from the
        // request line below.
        url.setFragment("top");
        PageFetch page;
        QVERIFY2(page.Fetch(url), qPrintable(page.Error()));
        QCOMPARE(page.Body(), MmfRecipe("Щи", "Супы"));
        const QByteArray port = QByteArray::number(server.serverPort());
        // The host keeps its brackets for IPv6 and carries the port, which is not the usual one
        // for http. No body and no other field may follow.
        QCOMPARE(server.LastRequest(), "GET /page?q=%D1%89%D0%B8&n=1 HTTP/1.1\r\nHost: " + host.toLatin1() + ":" + port
                                           + "\r\nUser-Agent: Tarvel\r\n"
                                             "Accept: text/html, application/ld+json, application/json, text/plain, */*;q=0.5\r\n"
                                             "Accept-Encoding: gzip\r\nConnection: close\r\n\r\n");
    }

    // A secure page is read only from the host its certificate names and
    // only when an authority trusted vouches for it.
    void secure_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QByteArray>("body");
        const QByteArray soup = MmfRecipe("Щи", "Супы");
        QTest::newRow("trusted") << "localhost" << QByteArray("/page") << true << "" << soup;
        QTest::newRow("large page") << "localhost" << QByteArray("/large") << true << "" << LargePage();
        QTest::newRow("authority not trusted") << "localhost" << QByteArray("/page") << false << "no connection: "
                                               << QByteArray();
        // The certificate names localhost alone. The number leads to the same server and the
        // authority is accepted, so only the check of the name can stop this fetch.
        QTest::newRow("certificate of another host") << "127.0.0.1" << QByteArray("/page") << true << "no connection: "
                                                     << QByteArray();
        QTest::newRow("redirect to http") << "localhost" << QByteArray("/to-http") << true << "refused redirect from "
                                          << QByteArray();
    }
    void secure()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, path);
        QFETCH(bool, trusted);
        QFETCH(QString, problem);
        QFETCH(QByteArray, body);
        if (m_authority.isEmpty())
            QSKIP("no TLS here, or no openssl to make a certificate");
        QUrl url = m_secure.Url(path);
        // The server's own address is numeric, so the name to be checked against the certificate
        // is put in its place; the port stays.
        url.setHost(host);
        PageFetch page;
        // Without this call the fetch knows nothing of an authority made minutes ago, and the
        // handshake must fail.
        if (trusted)
            page.SetCaCertificates(m_authority);
        QCOMPARE(page.Fetch(url), problem.isEmpty());
        if (problem.isEmpty())
            QCOMPARE(page.Body(), body);
        else
            QVERIFY2(page.Error().startsWith(problem), qPrintable(page.Error()));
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
        // The reason is left open here, as the text ends before it. What counts is that a stream
        // without end costs the picture and not the recipe.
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
        // Holds for each row: trouble with a picture never loses the recipe.
        QCOMPARE(result.recipes, 1);
        QCOMPARE(problems.size(), problem.isEmpty() ? 0 : 1);
        // The server's address is cut from the message in place, so the text printed on a failure
        // is the shortened one too.
        if (!problem.isEmpty())
            QVERIFY2(problems[0].replace(m_server.Url("").toString(), "").startsWith(problem), qPrintable(problems[0]));
        // The recipe's category becomes a chapter of the book, so the recipe is looked for there
        // and not in the book itself.
        QVERIFY(book.m_chapters.m_pHead);
        const RecipeNode* recipe = book.m_chapters.m_pHead->m_recipes.m_pHead;
        QVERIFY(recipe && recipe->GetExtras());
        const RcpRecipeExtras& extras = *recipe->GetExtras();
        QCOMPARE(extras.m_pictures.size(), size_t(picture.isEmpty() ? 0 : 1));
        if (!picture.isEmpty()) {
            QCOMPARE(extras.m_pictures[0].m_strType, QString("image/jpeg"));
            QCOMPARE(extras.m_pictures[0].Bytes(), picture);
        }
        // The category comes first, then the keywords, split at their comma.
        QCOMPARE(extras.m_tags, QStringList({"Супы", "постное", "зимнее"}));
        // The yield is given twice, as 4 and as 4 порции; number and unit both come out, so the
        // fuller one is not lost behind the bare number.
        QCOMPARE(extras.m_dServings, 4.0);
        QCOMPARE(extras.m_strServingsUnit, QString("порции"));
        // Times are kept in minutes: PT20M gives 20, PT1H gives 60 and PT1H20M gives 80.
        QCOMPARE(extras.m_nPrepMinutes, 20);
        QCOMPARE(extras.m_nCookMinutes, 60);
        QCOMPARE(extras.m_nTotalMinutes, 80);
        QCOMPARE(extras.m_strSource, m_server.Url(path).toString());
        // Source, times and servings have fields of their own and must not be written into the
        // notes as well.
        QCOMPARE(recipe->m_strNotes, QString());
    }

    // Listening for a moment finds a port that is free, and closing it again leaves nobody there
    // to answer. A fixed number might be in use on some machine.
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
        // One good page, one missing and one with a scheme that is refused: the failures must not
        // keep the good one from being saved.
        const int code = RunCli({"tarvel", "--import", page, missing, "gopher://x/", "--into", tvl}, out, err);
        // Messages come in the order of the arguments and the summary last. Its count of files
        // covers the page that was read, not the two that failed.
        QCOMPARE(QString::fromUtf8(err.data()),
                 missing + ": HTTP status 404 Not Found\n"
                     + "gopher://x/: only http and https addresses can be imported\n"
                     + "1 recipes imported from 1 files, 0 skipped\n");
        // A failed address makes the exit code 1 even though a recipe was imported.
        QCOMPARE(code, 1);
        RcpBookList books;
        // Read back from disk, so the test covers what was saved and not just what was reported.
        ReadCollectionFile(tvl, books);
        QVERIFY(books.m_pHead);
        QCOMPARE(books.m_pHead->m_strName, QString("page"));
        QCOMPARE(Recipes(*books.m_pHead), QStringList("Щи | tags: Супы | source: " + page));
        // The failed addresses must not leave empty books behind.
        QVERIFY(!books.m_pHead->m_pNext);
    }
};

// Makes a main with an application object but no window system, so sockets and timers work and the
// test runs without a display.
QTEST_GUILESS_MAIN(TestWebImport)
#include "tst_web_import.moc"
