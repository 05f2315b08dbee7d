#pragma once

#include <exception>

// A collection file that cannot be read as a collection. The document tells an
// early end ("Unexpected file format.") from everything else.
class ArchiveException : public std::exception
{
public:
    enum Kind {
        generic,   // malformed contents other than an early end
        endOfFile, // a count, length or text runs past the end of the file
        tooDeep,   // chapters nested deeper than the reader accepts
        memory,    // a record too large to hold
    };

    explicit ArchiveException(Kind kind) : m_kind(kind) {}

    Kind GetKind() const { return m_kind; }
    const char* what() const noexcept override;

private:
    Kind m_kind;
};
