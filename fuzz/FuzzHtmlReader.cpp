// Any bytes given to the HTML reader as a web page, or as the HTML fragment
// of a JSON text, are read within the page's memory share (or, when the first
// byte is odd, a share so small that most parses run out of it part way):
// JSON-LD blocks come at lines the input has, a parse that runs out ends in
// std::bad_alloc, and either way all the parse took is given back.

#include "formats/FileImport.h"
#include "formats/HtmlReader.h"
#include "formats/ImportBudget.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    ImportBudget budget;
    if (size > 0 && data[0] % 2 == 1)
        budget.SetLimit(qint64(16) << 10);
    else
        budget.ShareFor(qint64(size), FileImport::kPageBytesPerByte);
    // A line ends at LF, CR LF or a CR alone, as the HTML parser counts.
    const qint64 lines = input.count('\n') + input.count('\r') - input.count("\r\n") + 1;
    if (!HtmlReader::TooDeep(input)) {
        try {
            for (const HtmlReader::Block& block : HtmlReader::JsonLdBlocks(input, &budget))
                Check(block.line >= 1 && block.line <= lines);
        } catch (const std::bad_alloc&) {
        }
        Check(budget.Used() == 0);
    }
    try {
        HtmlReader::PlainText(QString::fromUtf8(input), &budget);
    } catch (const std::bad_alloc&) {
    }
    Check(budget.Used() == 0);
    return 0;
}
