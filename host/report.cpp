/*
 * Builds the program's error lines and prints them on standard error. QuotedBytes makes input
 * bytes fit to show in such a line, and the two Report functions return the exit status that goes
 * with their message, so a caller can print and return in one statement.
 */
#include "host/report.h"

#include <algorithm>
#include <cstdio>

namespace textburn::host {

namespace {

// The length of the UTF-8 sequence at `at` (a character of U+0080 or above), or 0 when the
// bytes there are not one; for showing bytes only, so overlong forms pass.
std::size_t SequenceAt(const std::string& bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  std::size_t length = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || at + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(bytes[at + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string QuotedBytes(const std::string& bytes, std::size_t limit) {
  std::string out = "'";
  const std::size_t end = std::min(bytes.size(), limit);
  for (std::size_t i = 0; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      continue;
    }
    const std::size_t sequence = byte >= 0x80 ? SequenceAt(bytes, i) : 0;
    // A character that the limit would cut is written as \xHH for the bytes inside it: with a
    // limit of 80, a two-byte character at 79 shows its first byte only.
    if (sequence > 0 && i + sequence <= end) {
      out.append(bytes, i, sequence);
      // The loop adds the last step.
      i += sequence - 1;
      continue;
    }
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  // The dots stand outside the quotes, so they cannot be taken for input.
  out += bytes.size() > limit ? "'..." : "'";
  return out;
}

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
