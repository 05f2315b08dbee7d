#pragma once

#include <QString>

#include <exception>

class FileException;

// The one message shown when opening or saving a collection failed, for the
// exception that ended it.
QString DescribeOpenFailure(std::exception_ptr error);
QString DescribeSaveFailure(std::exception_ptr error);
// True when the work was stopped through its progress hook: nothing to show.
bool WasCancelled(std::exception_ptr error);
// The text for a file error's cause, naming its path.
QString DescribeFileError(const FileException& error);
