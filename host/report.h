// Exit statuses and the one-line error messages of the program.
#ifndef TEXTBURN_HOST_REPORT_H
#define TEXTBURN_HOST_REPORT_H

#include <string>

namespace textburn::host {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Prints "textburn: MESSAGE" on standard error and returns kExitFailure.
int ReportFailure(const std::string& message);
// Prints "textburn COMMAND: MESSAGE (see textburn COMMAND --help)" and returns kExitUsage.
int ReportUsage(const std::string& command, const std::string& message);

}  // namespace textburn::host

#endif
