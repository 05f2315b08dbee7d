#pragma once

#include <exception>

// A collection file that cannot be read as a collection. The document tells an
// early end or a foreign file ("Unexpected file format.") from everything else.
class ArchiveException : public std::exception
{
public:
    enum Kind {
        generic,        // malformed contents other than an early end
        endOfFile,      // a count, length or text runs past the end of the file
        notACollection, // the file does not start with the collection magic
        memory,         // the collection needs more memory than it may take
        cancelled,      // the caller's progress hook asked to stop
    };

    explicit ArchiveException(Kind kind) : m_kind(kind) {}

    Kind GetKind() const { return m_kind; }
    const char* what() const noexcept override;

private:
    Kind m_kind;
};
