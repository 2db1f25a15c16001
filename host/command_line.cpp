/*
 * Sorts arguments in one left-to-right pass into operands and lists of option values, and turns
 * number text into bounded integers. ParseArguments stores values as raw text, so a malformed
 * number passes it and fails only when an integer parser reads it. Those parsers return false
 * without a message.
 */
#include "host/command_line.h"

namespace textburn::host {

bool ParseArguments(const std::vector<std::string>& arguments, const std::vector<OptionKind>& kinds,
                    ParsedArguments* parsed, std::string* error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      parsed->operands.insert(parsed->operands.end(),
                              arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              arguments.end());
      return true;
    }
    // An empty argument or a lone "-" is an operand.
    if (argument.size() < 2 || argument[0] != '-') {
      parsed->operands.push_back(argument);
      continue;
    }
    // One dash works like two: "-size=12" and "--size=12" both leave "size=12", split below at the
    // first '='.
    std::string name = argument == "-h" ? "help" : argument.substr(argument[1] == '-' ? 2 : 1);
    std::string value;
    const std::size_t equals = name.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const OptionKind* option = nullptr;
    for (const OptionKind& candidate : kinds) {
      if (name == candidate.name) option = &candidate;
    }
    if (!option) {
      *error = "unknown option '" + argument + "'";
      return false;
    }
    if (option->takesValue && !inlineValue) {
      if (i + 1 == arguments.size()) {
        *error = "option --" + name + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, so "--dx -5" yields "-5".
      value = arguments[++i];
    } else if (!option->takesValue && inlineValue) {
      *error = "option --" + name + " takes no value";
      return false;
    }
    // A flag stores an empty string, so Has finds it and Value has an element to return.
    parsed->values[name].push_back(value);
  }
  return true;
}

bool ParseInteger(const std::string& text, std::int64_t min, std::int64_t max,
                  std::int64_t* value) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) at = 1;
  // At most 12 digits, leading zeros included, so the sum below cannot overflow before the range
  // check.
  if (at == text.size() || text.size() - at > 12) return false;
  std::int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    magnitude = magnitude * 10 + (text[at] - '0');
  }
  const std::int64_t result = negative ? -magnitude : magnitude;
  if (result < min || result > max) return false;
  *value = result;
  return true;
}

bool ParseIntegerPair(const std::string& text, char separator, std::int64_t min, std::int64_t max,
                      std::int64_t* first, std::int64_t* second) {
  // Splits at the first separator; with ',', "1,2,3" fails because "2,3" is no integer. `first`
  // may already be set when the second half fails.
  const std::size_t split = text.find(separator);
  return split != std::string::npos && ParseInteger(text.substr(0, split), min, max, first) &&
         ParseInteger(text.substr(split + 1), min, max, second);
}

}  // namespace textburn::host
