// Splitting a command's arguments into options and operands, against the list of options
// that the command accepts.
#ifndef TEXTBURN_HOST_COMMAND_LINE_H
#define TEXTBURN_HOST_COMMAND_LINE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace textburn::host {

struct OptionKind {
  const char* name;  // without the leading dashes
  bool takesValue;
};

struct ParsedArguments {
  std::vector<std::string> operands;
  // Option name -> every value given, in order; "" for a flag.
  std::map<std::string, std::vector<std::string>> values;

  bool Has(const std::string& name) const { return values.count(name) != 0; }
  // The last value given wins.
  const std::string& Value(const std::string& name) const { return values.at(name).back(); }
};

// Accepts "--name value", "--name=value" and "--name" for flags; "--" ends the options.
// Unknown options and missing values are errors.
bool ParseArguments(const std::vector<std::string>& arguments, const std::vector<OptionKind>& kinds,
                    ParsedArguments* parsed, std::string* error);

// A decimal integer within [min, max], nothing else on the line.
bool ParseInteger(const std::string& text, std::int64_t min, std::int64_t max, std::int64_t* value);

// "A<separator>B" with two integers within [min, max].
bool ParseIntegerPair(const std::string& text, char separator, std::int64_t min, std::int64_t max,
                      std::int64_t* first, std::int64_t* second);

}  // namespace textburn::host

#endif
