#pragma once

#include <QStringView>

#include <functional>

class CodePage;
class QIODevice;

// A text file's lines, decoded one at a time, so that a reader of a text
// format holds no more than the recipe it is reading. A line is cut after
// kMaxLine bytes; its line break (LF, CR LF) is left off.
class TextLines
{
public:
    static constexpr qsizetype kMaxLine = qsizetype(64) << 10;

    using LineHook = std::function<void(QStringView line)>;

    // Reads the device from where it stands to its end; false when reading failed.
    static bool ReadAll(QIODevice& device, const CodePage& page, const LineHook& line);
};
