/*
 * Prints one line on standard error and hands back the exit status, so a caller can report and
 * return in one statement.
 */
#include "host/report.h"

#include <cstdio>

namespace textburn::host {

int ReportFailure(const std::string& message) {
  std::fprintf(stderr, "textburn: %s\n", message.c_str());
  return kExitFailure;
}

int ReportUsage(const std::string& command, const std::string& message) {
  const std::string name = command.empty() ? "textburn" : "textburn " + command;
  std::fprintf(stderr, "%s: %s (see %s --help)\n", name.c_str(), message.c_str(), name.c_str());
  return kExitUsage;
}

}  // namespace textburn::host
