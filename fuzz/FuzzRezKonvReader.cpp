// Any bytes given to the reader of RezKonv text, in cp1252,
// give recipes with a title at lines the input has, and problems there.

#include "formats/RezKonvReader.h"
#include "fuzz/TextReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzTextReader<RezKonvReader>(data, size);
}
