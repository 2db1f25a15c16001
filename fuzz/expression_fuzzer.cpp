// The expression parser and evaluator against a model of its own. An input whose first byte is
// even is a tree of operations decoded from the bytes: the model writes it out with only the
// parentheses its own table of precedence needs (and some more, and spaces, where the bytes
// say), evaluates the tree directly, and the compiled expression must give the same value at
// the variables decoded. An odd first byte makes the rest a source as written: compiling it
// must succeed or fail with one line naming a byte within it, and evaluating what compiles must
// not fault. Any mismatch aborts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "caption/expression.h"
#include "fuzz/input_reader.h"

namespace textburn::fuzz {
namespace {

using caption::Expression;
using caption::ExprValues;
using caption::ExprVariable;

[[noreturn]] void Fail(const char* what, const std::string& source) {
  std::fprintf(stderr, "expression fuzzer check failed: %s: %s\n", what, source.c_str());
  std::abort();
}

enum class Kind {
  kNumber,
  kVariable,
  kNegate,
  kBinary,  // an operator between two operands
  kCall,
};

struct Node {
  Kind kind = Kind::kNumber;
  double number = 0;
  int variable = 0;  // index into kNames
  int op = 0;        // index into kBinary or kCalls
  std::vector<std::unique_ptr<Node>> args;
};

struct Name {
  const char* text;
  ExprVariable variable;
};
const Name kNames[] = {{"t", ExprVariable::kTime},         {"n", ExprVariable::kFrame},
                       {"w", ExprVariable::kFrameWidth},   {"main_w", ExprVariable::kFrameWidth},
                       {"mh", ExprVariable::kFrameHeight}, {"H", ExprVariable::kFrameHeight},
                       {"tw", ExprVariable::kTextWidth},   {"text_h", ExprVariable::kTextHeight}};

// Binary operators with the model's own precedence: 1 comparisons, 2 sums, 3 products, 5 power
// (4 is unary minus, 6 an operand that never needs parentheses).
struct Binary {
  const char* text;
  int level;
};
const Binary kBinary[] = {{"<", 1}, {"<=", 1}, {">", 1}, {">=", 1}, {"==", 1}, {"!=", 1},
                          {"+", 2}, {"-", 2},  {"*", 3}, {"/", 3},  {"^", 5}};

struct Call {
  const char* text;
  int args;
};
const Call kCalls[] = {{"min", 2},  {"max", 2},   {"abs", 1}, {"mod", 2},     {"floor", 1},
                       {"ceil", 1}, {"round", 1}, {"sin", 1}, {"cos", 1},     {"clip", 3},
                       {"lerp", 3}, {"if", 3},    {"if", 2},  {"between", 3}, {"lt", 2},
                       {"lte", 2},  {"gt", 2},    {"gte", 2}, {"eq", 2}};

std::unique_ptr<Node> Decode(InputReader& in, int depth) {
  auto node = std::make_unique<Node>();
  const int pick = depth >= 6 ? in.Byte() % 2 : in.Byte() % 5;
  switch (pick) {
    case 0: {
      // Whole numbers, halves and a few wide ones: each prints and reads back exactly.
      const std::uint32_t raw = in.U16();
      node->number = raw % 4 == 3 ? raw * 1e6 : raw % 4 == 2 ? raw / 64.0 : raw % 100;
      return node;
    }
    case 1:
      node->kind = Kind::kVariable;
      node->variable = in.Byte() % (sizeof kNames / sizeof kNames[0]);
      return node;
    case 2:
      node->kind = Kind::kNegate;
      node->args.push_back(Decode(in, depth + 1));
      return node;
    case 3:
      node->kind = Kind::kBinary;
      node->op = in.Byte() % (sizeof kBinary / sizeof kBinary[0]);
      node->args.push_back(Decode(in, depth + 1));
      node->args.push_back(Decode(in, depth + 1));
      return node;
    default:
      node->kind = Kind::kCall;
      node->op = in.Byte() % (sizeof kCalls / sizeof kCalls[0]);
      for (int i = 0; i < kCalls[node->op].args; ++i) node->args.push_back(Decode(in, depth + 1));
      return node;
  }
}

int Level(const Node& node) {
  switch (node.kind) {
    case Kind::kNegate:
      return 4;
    case Kind::kBinary:
      return kBinary[node.op].level;
    default:
      return 6;
  }
}

void Print(const Node& node, InputReader& in, std::string* out);

void PrintOperand(const Node& node, bool parenthesise, InputReader& in, std::string* out) {
  // Parentheses the table does not need, now and then.
  if (!parenthesise) parenthesise = in.Byte() % 8 == 0;
  if (parenthesise) *out += '(';
  Print(node, in, out);
  if (parenthesise) *out += ')';
}

void Space(InputReader& in, std::string* out) {
  const int pick = in.Byte() % 8;
  if (pick == 0) *out += ' ';
  if (pick == 1) *out += '\t';
}

void Print(const Node& node, InputReader& in, std::string* out) {
  Space(in, out);
  switch (node.kind) {
    case Kind::kNumber: {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", node.number);
      *out += text;
      break;
    }
    case Kind::kVariable:
      *out += kNames[node.variable].text;
      break;
    case Kind::kNegate:
      *out += '-';
      PrintOperand(*node.args[0], Level(*node.args[0]) < 4, in, out);
      break;
    case Kind::kBinary: {
      const int level = Level(node);
      const Node& left = *node.args[0];
      const Node& right = *node.args[1];
      if (level == 5) {
        // Right to left: the base is an operand, the exponent may be signed or a power.
        PrintOperand(left, Level(left) < 6, in, out);
        *out += '^';
        PrintOperand(right, Level(right) < 4, in, out);
      } else {
        PrintOperand(left, Level(left) < level, in, out);
        Space(in, out);
        *out += kBinary[node.op].text;
        PrintOperand(right, Level(right) <= level, in, out);
      }
      break;
    }
    case Kind::kCall:
      *out += kCalls[node.op].text;
      *out += '(';
      for (std::size_t i = 0; i < node.args.size(); ++i) {
        if (i > 0) *out += ',';
        Print(*node.args[i], in, out);
      }
      *out += ')';
      break;
  }
  Space(in, out);
}

double Evaluate(const Node& node, const ExprValues& values) {
  const auto arg = [&](std::size_t i) { return Evaluate(*node.args[i], values); };
  switch (node.kind) {
    case Kind::kNumber:
      return node.number;
    case Kind::kVariable:
      return values[kNames[node.variable].variable];
    case Kind::kNegate:
      return -arg(0);
    case Kind::kBinary: {
      const double a = arg(0), b = arg(1);
      const std::string op = kBinary[node.op].text;
      if (op == "<") return a < b ? 1 : 0;
      if (op == "<=") return a <= b ? 1 : 0;
      if (op == ">") return a > b ? 1 : 0;
      if (op == ">=") return a >= b ? 1 : 0;
      if (op == "==") return a == b ? 1 : 0;
      if (op == "!=") return a != b ? 1 : 0;
      if (op == "+") return a + b;
      if (op == "-") return a - b;
      if (op == "*") return a * b;
      if (op == "/") return a / b;
      return std::pow(a, b);
    }
    case Kind::kCall: {
      const std::string name = kCalls[node.op].text;
      if (name == "if") {
        const double otherwise = node.args.size() > 2 ? arg(2) : 0;
        return arg(0) != 0 ? arg(1) : otherwise;
      }
      const double a = arg(0);
      if (name == "abs") return std::fabs(a);
      if (name == "floor") return std::floor(a);
      if (name == "ceil") return std::ceil(a);
      if (name == "round") return std::round(a);
      if (name == "sin") return std::sin(a);
      if (name == "cos") return std::cos(a);
      const double b = arg(1);
      if (name == "min") return b < a ? b : a;
      if (name == "max") return b > a ? b : a;
      if (name == "mod") return a - b * std::floor(a / b);
      if (name == "lt") return a < b;
      if (name == "lte") return a <= b;
      if (name == "gt") return a > b;
      if (name == "gte") return a >= b;
      if (name == "eq") return a == b;
      const double c = arg(2);
      if (name == "clip") return a < b ? b : (a > c ? c : a);
      if (name == "lerp") return a + (b - a) * c;
      return a >= b && a <= c;  // between
    }
  }
  return 0;
}

ExprValues DecodeValues(InputReader& in) {
  ExprValues values;
  for (double& value : values.value) {
    const std::uint16_t raw = in.U16();
    value = (raw & 0x8000 ? -1.0 : 1.0) * (raw & 0x7FFF) / 16.0;
  }
  return values;
}

bool Same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b;
}

void CheckTree(InputReader& in) {
  const std::unique_ptr<Node> tree = Decode(in, 0);
  std::string source;
  Print(*tree, in, &source);
  Expression expression;
  std::string message;
  const bool compiled = expression.Compile(source, &message);
  if (source.size() > caption::kMaxExprLength) {
    if (compiled || message.find("bytes long") == std::string::npos)
      Fail("a source past the limit was not refused for its length", source);
    return;
  }
  if (!compiled) Fail(message.c_str(), source);
  for (int round = 0; round < 3; ++round) {
    const ExprValues values = DecodeValues(in);
    if (!Same(expression.Evaluate(values), Evaluate(*tree, values)))
      Fail("the value differs from the model's", source);
  }
}

void CheckSource(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  Expression expression;
  std::string message;
  if (!expression.Compile(source, &message)) {
    if (message.find('\n') != std::string::npos) Fail("a message of more than one line", source);
    const std::size_t at = message.rfind("' at byte ");
    if (at == std::string::npos) {
      if (message.find("bytes long") == std::string::npos) Fail("no byte named", source);
      return;
    }
    const unsigned long offset = std::strtoul(message.c_str() + at + 10, nullptr, 10);
    if (offset > size) Fail("the byte named is past the end", source);
    if (!expression.empty()) Fail("a failed compile left an expression", source);
    return;
  }
  InputReader none(nullptr, 0);
  expression.Evaluate(DecodeValues(none));
}

}  // namespace
}  // namespace textburn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    textburn::fuzz::InputReader in(data + 1, size - 1);
    textburn::fuzz::CheckTree(in);
  } else {
    textburn::fuzz::CheckSource(data + 1, size - 1);
  }
  return 0;
}
