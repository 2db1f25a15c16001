// Exit statuses and the one-line error messages of the program.
#ifndef TEXTBURN_HOST_REPORT_H
#define TEXTBURN_HOST_REPORT_H

#include <cstddef>
#include <string>

namespace textburn::host {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Bytes of an input quoted for a message: in single quotes, at most `limit` bytes of it, with
// control bytes and bytes that are not UTF-8 written as \xHH (so a "\r" or a NUL shows, and a
// terminal shows the line as it is).
std::string QuotedBytes(const std::string& bytes, std::size_t limit);

// Prints "textburn: MESSAGE" on standard error and returns kExitFailure.
int ReportFailure(const std::string& message);
// Prints "textburn COMMAND: MESSAGE (see textburn COMMAND --help)" and returns kExitUsage.
int ReportUsage(const std::string& command, const std::string& message);

}  // namespace textburn::host

#endif
