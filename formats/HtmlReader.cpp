#include "formats/HtmlReader.h"

#include <gumbo.h>

#include "formats/ImportBudget.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Every block the parser takes, chained so that all go at once when the
// parse is done: the parser's own clean-up walks the tree by recursion, which
// a page nested deep enough would take beyond the stack. With a budget, each
// block is charged to it and the time is checked now and then; the parser
// has no way out of a failed allocation, so a block that cannot be had
// leaves the parse for good (Fail), and what it had built goes with this.
class ParseMemory
{
public:
    enum class Failure { none, memory, stopped };

    explicit ParseMemory(ImportBudget* budget) : m_pBudget(budget) { m_head.prev = m_head.next = &m_head; }
    ParseMemory(const ParseMemory&) = delete;
    ParseMemory& operator=(const ParseMemory&) = delete;
    ~ParseMemory()
    {
        for (Header* h = m_head.next; h != &m_head;) {
            Header* next = h->next;
            std::free(h);
            h = next;
        }
        if (m_pBudget)
            m_pBudget->Release(m_nCharged);
    }

    static void* Allocate(void* self, size_t size)
    {
        auto* memory = static_cast<ParseMemory*>(self);
        const qint64 cost = Cost(size);
        if (memory->m_pBudget) {
            if ((++memory->m_nAllocations & 1023) == 0 && memory->m_pBudget->OutOfTime())
                memory->Fail(Failure::stopped);
            if (!memory->m_pBudget->TryCharge(cost))
                memory->Fail(Failure::memory);
            memory->m_nCharged += cost;
        }
        auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (!header)
            memory->Fail(Failure::memory);
        Header& head = memory->m_head;
        header->size = size;
        header->prev = &head;
        header->next = head.next;
        head.next->prev = header;
        head.next = header;
        return header + 1;
    }

    static void Free(void* self, void* block)
    {
        if (!block)
            return;
        auto* memory = static_cast<ParseMemory*>(self);
        Header* header = static_cast<Header*>(block) - 1;
        if (memory->m_pBudget) {
            const qint64 cost = Cost(header->size);
            memory->m_pBudget->Release(cost);
            memory->m_nCharged -= cost;
        }
        header->prev->next = header->next;
        header->next->prev = header->prev;
        std::free(header);
    }

    // Where Fail returns to: set by the parse before the parser runs.
    std::jmp_buf m_jump;

    // Throws what ended the parse.
    [[noreturn]] void ThrowFailure() const
    {
        if (m_failure == Failure::stopped)
            m_pBudget->CheckTime();
        throw std::bad_alloc();
    }

private:
    // Keeps the block after it aligned as malloc's are.
    struct alignas(alignof(std::max_align_t)) Header {
        Header* prev;
        Header* next;
        size_t size;
    };

    // What a block takes, malloc's own bookkeeping and the chain included.
    static qint64 Cost(size_t size) { return qint64(sizeof(Header) + size + 16); }

    // Only the parser's frames and this one stand between here and the
    // parse's setjmp, none of them with anything to destroy.
    [[noreturn]] void Fail(Failure failure)
    {
        m_failure = failure;
        std::longjmp(m_jump, 1);
    }

    Header m_head;
    ImportBudget* m_pBudget;
    qint64 m_nCharged = 0;
    quint64 m_nAllocations = 0;
    Failure m_failure = Failure::none;
};

// One parse of UTF-8 HTML; the tree lives as long as this.
class Parse
{
public:
    Parse(const QByteArray& html, ImportBudget* budget) : m_memory(budget)
    {
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = &ParseMemory::Allocate;
        options.deallocator = &ParseMemory::Free;
        options.userdata = &m_memory;
        // The parse errors are of no use here and would only take memory.
        options.max_errors = 0;
        if (setjmp(m_memory.m_jump) == 0)
            m_output = gumbo_parse_with_options(&options, html.constData(), size_t(html.size()));
        else
            m_memory.ThrowFailure();
    }
    // m_memory frees the tree; gumbo_destroy_output is never called.

    const GumboNode* Root() const { return m_output ? m_output->document : nullptr; }

private:
    ParseMemory m_memory;
    GumboOutput* m_output = nullptr;
};

const GumboVector* Children(const GumboNode* node)
{
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
        return &node->v.element.children;
    return nullptr;
}

bool IsText(const GumboNode* node)
{
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA || node->type == GUMBO_NODE_WHITESPACE;
}

bool IsJsonLdScript(const GumboNode* node)
{
    if (node->type != GUMBO_NODE_ELEMENT || node->v.element.tag != GUMBO_TAG_SCRIPT)
        return false;
    const GumboAttribute* type = gumbo_get_attribute(&node->v.element.attributes, "type");
    return type && HtmlReader::IsJsonLdType(QByteArray(type->value));
}

bool BreaksLine(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_BR: case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_LI: case GUMBO_TAG_TR:
    case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
    case GUMBO_TAG_H6: case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_TABLE: case GUMBO_TAG_BLOCKQUOTE:
        return true;
    default:
        return false;
    }
}

bool HoldsNoText(GumboTag tag)
{
    return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_TEMPLATE || tag == GUMBO_TAG_HEAD;
}


// A tag name, lower-cased, as one number.
quint64 NameKey(const char* name, qsizetype size)
{
    quint64 key = 14695981039346656037ULL;
    for (qsizetype i = 0; i < size; ++i)
        key = (key ^ quint64(std::tolower(static_cast<unsigned char>(name[i])))) * 1099511628211ULL;
    return key;
}

constexpr quint64 Key(const char* name)
{
    quint64 key = 14695981039346656037ULL;
    for (int i = 0; name[i]; ++i)
        key = (key ^ quint64(static_cast<unsigned char>(name[i]))) * 1099511628211ULL;
    return key;
}

bool IsOneOf(quint64 key, std::initializer_list<quint64> keys)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool IsNameChar(char c)
{
    return c != '>' && c != '/' && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f';
}

// Where a comment that starts at p (just after its "<!--") ends, as HTML
// ends one: at "-->" or "--!>", at once for "<!-->" and "<!--->", else at
// the end of the page.
const char* CommentEnd(const char* p, const char* end)
{
    if (p < end && *p == '>')
        return p + 1;
    if (end - p >= 2 && p[0] == '-' && p[1] == '>')
        return p + 2;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '-', std::size_t(end - p)));
        if (!p || end - p < 3)
            return end;
        if (p[1] == '-' && p[2] == '>')
            return p + 3;
        if (p[1] == '-' && p[2] == '!' && end - p >= 4 && p[3] == '>')
            return p + 4;
        ++p;
    }
    return end;
}

// Whether the elements of the page may nest deeper than limit, judged from
// its tags alone: the parser checks each new element against the elements
// open around it, so a page nested deep enough keeps it busy for hours. The
// judgement errs towards depth (a stray end tag closes nothing here), and
// takes in what the parser does not nest: empty elements, the self-closed
// elements of SVG and MathML, paragraphs and list items that end the one
// before, comments, and the raw text of scripts and styles. Inside SVG and
// MathML there is no raw text, a self-closed tag opens nothing except where
// HTML is taken in again (a <title>, <desc> or <foreignObject>, MathML's text
// elements), and the HTML elements that break out of them close them first.
// An end tag closes what it names when that stands among the innermost few
// open elements; that of a formatting element (<b>, <a>, ...) only the
// element itself.
bool NestsDeeperThan(const QByteArray& html, std::size_t limit)
{
    static const std::initializer_list<quint64> kEmpty = {
        Key("area"), Key("base"), Key("br"), Key("col"), Key("embed"), Key("hr"), Key("img"), Key("input"),
        Key("link"), Key("meta"), Key("param"), Key("source"), Key("track"), Key("wbr"), Key("keygen")};
    static const std::initializer_list<quint64> kEndsSame = {
        Key("p"), Key("li"), Key("dt"), Key("dd"), Key("option"), Key("optgroup"), Key("tr"), Key("td"), Key("th"),
        Key("rt"), Key("rp"), Key("tbody"), Key("thead"), Key("tfoot")};
    static const std::initializer_list<quint64> kEndsParagraph = {
        Key("address"), Key("article"), Key("aside"), Key("blockquote"), Key("div"), Key("dl"), Key("fieldset"),
        Key("footer"), Key("form"), Key("h1"), Key("h2"), Key("h3"), Key("h4"), Key("h5"), Key("h6"),
        Key("header"), Key("main"), Key("nav"), Key("ol"), Key("p"), Key("pre"), Key("section"), Key("table"),
        Key("ul"), Key("li"), Key("dd"), Key("dt")};
    static const std::initializer_list<quint64> kRawText = {
        Key("script"), Key("style"), Key("textarea"), Key("title"), Key("xmp"), Key("iframe"), Key("noembed"),
        Key("noframes")};
    static const std::initializer_list<quint64> kTakesHtml = {
        Key("foreignobject"), Key("desc"), Key("title"), Key("mi"), Key("mo"), Key("mn"), Key("ms"), Key("mtext"),
        Key("annotation-xml")};
    static const std::initializer_list<quint64> kBreaksOut = {
        Key("b"), Key("big"), Key("blockquote"), Key("body"), Key("br"), Key("center"), Key("code"), Key("dd"),
        Key("div"), Key("dl"), Key("dt"), Key("em"), Key("embed"), Key("h1"), Key("h2"), Key("h3"), Key("h4"),
        Key("h5"), Key("h6"), Key("head"), Key("hr"), Key("i"), Key("img"), Key("li"), Key("listing"), Key("menu"),
        Key("meta"), Key("nobr"), Key("ol"), Key("p"), Key("pre"), Key("ruby"), Key("s"), Key("small"), Key("span"),
        Key("strong"), Key("strike"), Key("sub"), Key("sup"), Key("table"), Key("tt"), Key("u"), Key("ul"),
        Key("var"), Key("font")};
    static const std::initializer_list<quint64> kFormatting = {
        Key("a"), Key("b"), Key("big"), Key("code"), Key("em"), Key("font"), Key("i"), Key("nobr"), Key("s"),
        Key("small"), Key("strike"), Key("strong"), Key("tt"), Key("u")};
    // An end tag is looked for among this many open elements, no deeper.
    constexpr std::size_t kEndTagReach = 16;
    struct Open {
        quint64 key;
        bool foreign;  // an element of SVG or MathML
    };
    const char* p = html.constData();
    const char* const end = p + html.size();
    std::vector<Open> open;
    const auto inForeign = [&] { return !open.empty() && open.back().foreign && !IsOneOf(open.back().key, kTakesHtml); };
    // Closes the element named and those opened within it, when it is open;
    // the end of a formatting element leaves the blocks opened within it
    // open, as HTML does.
    const auto closeOpen = [&](quint64 key) {
        const std::size_t reach = std::min(open.size(), kEndTagReach);
        for (std::size_t i = 1; i <= reach; ++i) {
            if (open[open.size() - i].key != key)
                continue;
            if (IsOneOf(key, kFormatting))
                open.erase(open.end() - std::ptrdiff_t(i));
            else
                open.resize(open.size() - i);
            return;
        }
    };
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)));
        if (!p)
            break;
        ++p;
        if (end - p >= 3 && std::memcmp(p, "!--", 3) == 0) {
            p = CommentEnd(p + 3, end);
            continue;
        }
        const bool closing = p < end && *p == '/';
        if (closing)
            ++p;
        if (p >= end || !std::isalpha(static_cast<unsigned char>(*p)))
            continue;
        const char* name = p;
        while (p < end && IsNameChar(*p))
            ++p;
        const quint64 key = NameKey(name, p - name);
        const auto* gt = static_cast<const char*>(std::memchr(p, '>', std::size_t(end - p)));
        const bool selfClosed = gt && gt > p && gt[-1] == '/';
        p = gt ? gt + 1 : end;
        if (closing) {
            closeOpen(key);
            continue;
        }
        bool foreign = inForeign();
        if (foreign && IsOneOf(key, kBreaksOut)) {
            while (inForeign())
                open.pop_back();
            foreign = false;
        }
        if (foreign) {
            if (selfClosed)
                continue;
            open.push_back({key, true});
            if (open.size() > limit)
                return true;
            continue;
        }
        const bool opensForeign = key == Key("svg") || key == Key("math");
        if (IsOneOf(key, kEmpty) || (opensForeign && selfClosed))
            continue;
        if (IsOneOf(key, kRawText)) {
            // To the element's end tag, whatever stands between.
            while (p < end) {
                p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)));
                if (!p) {
                    p = end;
                    break;
                }
                ++p;
                if (p < end && *p == '/') {
                    const char* endName = p + 1;
                    const char* after = endName;
                    while (after < end && IsNameChar(*after))
                        ++after;
                    if (NameKey(endName, after - endName) == key)
                        break;
                }
            }
            continue;
        }
        // A block ends the paragraph it stands in, a list item the list
        // item before it, and so on; only the innermost element is looked
        // at, which the parser would close as well.
        if (IsOneOf(key, kEndsParagraph) && !open.empty() && open.back().key == Key("p"))
            open.pop_back();
        if (IsOneOf(key, kEndsSame) && !open.empty() && open.back().key == key)
            open.pop_back();
        open.push_back({key, opensForeign});
        if (open.size() > limit)
            return true;
    }
    return false;
}

// Whether a '<' or '&' in the text starts a tag or an entity; most texts
// have none, and need no parse.
bool LooksLikeMarkup(QStringView text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t next = text[i + 1].unicode();
        const bool letter = (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z');
        if ((c == u'<' && (letter || next == u'/' || next == u'!' || next == u'?'))
            || (c == u'&' && (letter || next == u'#')))
            return true;
    }
    return false;
}

} // namespace

bool HtmlReader::TooDeep(const QByteArray& html)
{
    return NestsDeeperThan(html, kMaxNesting);
}

bool HtmlReader::IsJsonLdType(const QByteArray& type)
{
    const qsizetype semicolon = type.indexOf(';');
    return (semicolon < 0 ? type : type.left(semicolon)).trimmed().compare("application/ld+json", Qt::CaseInsensitive) == 0;
}

QList<HtmlReader::Block> HtmlReader::JsonLdBlocks(const QByteArray& html, ImportBudget* budget)
{
    QList<Block> blocks;
    const Parse parse(html, budget);
    std::vector<const GumboNode*> stack;
    if (parse.Root())
        stack.push_back(parse.Root());
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (IsJsonLdScript(node)) {
            Block block;
            block.line = node->v.element.start_pos.line;
            const GumboVector& children = node->v.element.children;
            for (unsigned int i = 0; i < children.length; ++i) {
                const auto* child = static_cast<const GumboNode*>(children.data[i]);
                if (!IsText(child))
                    continue;
                if (block.json.isEmpty())
                    block.line = child->v.text.start_pos.line;
                block.json += child->v.text.text;
            }
            blocks.append(std::move(block));
            continue;
        }
        if (const GumboVector* children = Children(node))
            for (unsigned int i = children->length; i-- > 0;)
                stack.push_back(static_cast<const GumboNode*>(children->data[i]));
    }
    return blocks;
}

QString HtmlReader::PlainText(const QString& html, ImportBudget* budget)
{
    if (!LooksLikeMarkup(html))
        return html;
    const QByteArray utf8 = html.toUtf8();
    // Left as it is rather than kept in the parser for hours.
    if (TooDeep(utf8))
        return html;
    const Parse parse(utf8, budget);
    QByteArray text;
    // A node, and whether it is being left rather than entered.
    std::vector<std::pair<const GumboNode*, bool>> stack;
    if (parse.Root())
        stack.emplace_back(parse.Root(), false);
    while (!stack.empty()) {
        const auto [node, leaving] = stack.back();
        stack.pop_back();
        if (IsText(node)) {
            text += node->v.text.text;
            continue;
        }
        if (node->type == GUMBO_NODE_ELEMENT) {
            if (HoldsNoText(node->v.element.tag))
                continue;
            if (BreaksLine(node->v.element.tag) && (leaving || node->v.element.tag == GUMBO_TAG_BR)) {
                if (!text.isEmpty() && !text.endsWith('\n'))
                    text += '\n';
                continue;
            }
            if (BreaksLine(node->v.element.tag))
                stack.emplace_back(node, true);
        }
        if (const GumboVector* children = Children(node))
            for (unsigned int i = children->length; i-- > 0;)
                stack.emplace_back(static_cast<const GumboNode*>(children->data[i]), false);
    }
    while (text.endsWith('\n'))
        text.chop(1);
    return QString::fromUtf8(text);
}
