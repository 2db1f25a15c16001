// Expressions: the value of each operator, function and name at the variables given; the
// precedence and associativity; and every fault refused with the byte it is at.
#include "caption/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace textburn::caption {
namespace {

// Builds the variable set an evaluation reads. Only the time has no default; the others are
// distinct, so an expression that read the wrong variable would give a different number. The
// expected values in the tables rest on these defaults: "tw+text_w" is 600 because both names read
// 300, and changing a default means recomputing them.
ExprValues Values(double t, double n = 0, double w = 1920, double h = 1080, double tw = 300,
                  double th = 40) {
  ExprValues values;
  values[ExprVariable::kTime] = t;
  values[ExprVariable::kFrame] = n;
  values[ExprVariable::kFrameWidth] = w;
  values[ExprVariable::kFrameHeight] = h;
  values[ExprVariable::kTextWidth] = tw;
  values[ExprVariable::kTextHeight] = th;
  return values;
}

// One expression and its expected value. Time is the only variable a case can choose; the frame
// number is fixed by the test body, the sizes by the defaults of Values.
struct ValueCase {
  const char* source;
  double t;
  double want;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase; otherwise a failing case prints as raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << "'" << c.source << "' at t=" << c.t; }

class ExpressionValue : public ::testing::TestWithParam<ValueCase> {};

// The frame number is 7 for each case, which is how "t+n" at 2.5 comes to 9.5. A failed compile
// ends the test before anything is evaluated. The comparison allows a few units in the last place,
// so results such as cos(PI) need not be bit-exact.
TEST_P(ExpressionValue, EvaluatesAsWritten) {
  const ValueCase& c = GetParam();
  Expression expression;
  std::string message;
  ASSERT_TRUE(expression.Compile(c.source, &message)) << message;
  EXPECT_DOUBLE_EQ(expression.Evaluate(Values(c.t, 7)), c.want);
}

// Cases are picked so that another reading gives another number. "-2^2" is -4 because the power
// binds tighter than the sign, "2^3^2" is 2^9 = 512 because powers group from the right, and
// "1+2<4" would be 2 if the comparison came first. mod takes the sign of its divisor, and halves
// round away from zero. In the scrolling case at t=25, 2500 mod (1920+300) is 280, so the text has
// wrapped round once and stands at 1640.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionValue,
    ::testing::Values(
        // Precedence and associativity.
        ValueCase{"1+2*3", 0, 7}, ValueCase{"(1+2)*3", 0, 9}, ValueCase{"10-4-3", 0, 3},
        ValueCase{"24/4/3", 0, 2}, ValueCase{"-2^2", 0, -4}, ValueCase{"2^-1", 0, 0.5},
        ValueCase{"2^3^2", 0, 512}, ValueCase{"--3", 0, 3}, ValueCase{"+3", 0, 3},
        ValueCase{"1+2<4", 0, 1}, ValueCase{" 1 +\t2 ", 0, 3},
        // Numbers.
        ValueCase{"1e3", 0, 1000}, ValueCase{".5", 0, 0.5}, ValueCase{"2.", 0, 2},
        ValueCase{"1.5E-1", 0, 0.15},
        // Comparisons, as operators and as functions.
        ValueCase{"1<2", 0, 1}, ValueCase{"2<=2", 0, 1}, ValueCase{"3>4", 0, 0},
        ValueCase{"4>=5", 0, 0}, ValueCase{"1==1", 0, 1}, ValueCase{"1!=1", 0, 0},
        ValueCase{"lt(1,2)", 0, 1}, ValueCase{"lte(2,2)", 0, 1}, ValueCase{"gt(1,2)", 0, 0},
        ValueCase{"gte(2,2)", 0, 1}, ValueCase{"eq(3,3)", 0, 1},
        // Functions.
        ValueCase{"min(3,-2)", 0, -2}, ValueCase{"max(3,-2)", 0, 3}, ValueCase{"abs(-4)", 0, 4},
        ValueCase{"mod(7.5,2)", 0, 1.5}, ValueCase{"mod(-1,10)", 0, 9},
        ValueCase{"mod(1,-10)", 0, -9}, ValueCase{"floor(-0.5)", 0, -1},
        ValueCase{"ceil(0.2)", 0, 1}, ValueCase{"round(2.5)", 0, 3},
        ValueCase{"round(-2.5)", 0, -3}, ValueCase{"sin(0)", 0, 0}, ValueCase{"cos(0)", 0, 1},
        ValueCase{"clip(5,0,3)", 0, 3}, ValueCase{"clip(-1,0,3)", 0, 0},
        ValueCase{"lerp(10,20,0.25)", 0, 12.5}, ValueCase{"if(1,5,6)", 0, 5},
        ValueCase{"if(0,5,6)", 0, 6}, ValueCase{"if(0,5)", 0, 0}, ValueCase{"between(2,2,5)", 0, 1},
        ValueCase{"between(5,2,5)", 0, 1}, ValueCase{"between(5.01,2,5)", 0, 0},
        ValueCase{"cos(PI)", 0, -1}, ValueCase{"E", 0, 2.718281828459045},
        // Names and their aliases.
        ValueCase{"t+n", 2.5, 9.5}, ValueCase{"w+W+mw+main_w", 0, 4 * 1920},
        ValueCase{"h+H+mh+main_h", 0, 4 * 1080}, ValueCase{"tw+text_w", 0, 600},
        ValueCase{"th+text_h", 0, 80},
        // What the filters' users write.
        ValueCase{"w-mod(t*100,w+tw)", 0, 1920}, ValueCase{"w-mod(t*100,w+tw)", 3, 1620},
        ValueCase{"w-mod(t*100,w+tw)", 25, 1920 - 280}, ValueCase{"if(lt(t,1),t,1)", 0.5, 0.5},
        ValueCase{"if(lt(t,1),t,1)", 2, 1}, ValueCase{"between(t,2,5)", 1.96, 0},
        ValueCase{"between(t,2,5)", 2, 1}));

// A zero divisor is no compile fault, even between constants: the result is an infinity or a NaN,
// which users of the value must expect. NaN is tested with isnan because it compares unequal even
// to itself.
TEST(Expression, DivisionByZeroGivesWhatTheArithmeticGives) {
  Expression expression;
  std::string message;
  ASSERT_TRUE(expression.Compile("1/0", &message));
  EXPECT_TRUE(std::isinf(expression.Evaluate(Values(0))));
  ASSERT_TRUE(expression.Compile("0/0", &message));
  EXPECT_TRUE(std::isnan(expression.Evaluate(Values(0))));
  ASSERT_TRUE(expression.Compile("mod(3,0)", &message));
  EXPECT_TRUE(std::isnan(expression.Evaluate(Values(0))));
}

// The frame number counts as time too: "n*2" reports true without naming t. Sizes alone do not.
TEST(Expression, KnowsWhetherItReadsTheTime) {
  const struct {
    const char* source;
    bool usesTime;
  } cases[] = {{"w-tw", false}, {"w-t", true}, {"n*2", true}, {"text_w", false}};
  for (const auto& c : cases) {
    Expression expression;
    std::string message;
    ASSERT_TRUE(expression.Compile(c.source, &message)) << message;
    EXPECT_EQ(expression.UsesTime(), c.usesTime) << c.source;
  }
}

// The offset counts bytes from 0; a fault found at the end has the source's length as its offset,
// as 2 for "1+".
struct FaultCase {
  const char* source;
  std::size_t offset;
  const char* reason;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << "'" << c.source << "'"; }

class ExpressionFault : public ::testing::TestWithParam<FaultCase> {};

// A good expression is compiled first so that there is something for the refusal to preserve:
// afterwards both the source and the value, 1.5*2 = 3, must still be its own.
TEST_P(ExpressionFault, NamesTheByteAndKeepsThePreviousExpression) {
  const FaultCase& c = GetParam();
  Expression expression;
  std::string message;
  ASSERT_TRUE(expression.Compile("t*2", &message));
  EXPECT_FALSE(expression.Compile(c.source, &message, "x expression"));
  EXPECT_NE(message.find("the x expression '"), std::string::npos) << message;
  // The closing quote and the colon pin the whole number, so an expected 1 cannot match a reported
  // 11.
  EXPECT_NE(message.find("' at byte " + std::to_string(c.offset) + ": "), std::string::npos)
      << message;
  EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  // The message stays on one line even for the case whose source itself holds a newline.
  EXPECT_EQ(message.find('\n'), std::string::npos);
  EXPECT_EQ(expression.source(), "t*2");
  EXPECT_DOUBLE_EQ(expression.Evaluate(Values(1.5)), 3);
}

// An unclosed call is reported where the source ends (byte 11 of "w-mod(t*100"), but a wrong
// argument count at the function's name (byte 2 of "1+mod(1)"). A bad exponent points at its 'e',
// a number out of range at its first digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionFault,
    ::testing::Values(FaultCase{"", 0, "a value expected at the end"},
                      FaultCase{"w-mod(t*100", 11, "',' or ')' expected"},
                      FaultCase{"1+", 2, "a value expected at the end"},
                      FaultCase{"1 2", 2, "an operator expected"},
                      FaultCase{"2x", 1, "an operator expected after the number"},
                      FaultCase{"(1", 2, "')' expected"}, FaultCase{"1)", 1, "')' without its '('"},
                      FaultCase{"1=2", 1, "'==' or '!=' expected"},
                      FaultCase{"1e+", 1, "a digit expected in the exponent"},
                      FaultCase{".", 0, "a digit expected after '.'"},
                      FaultCase{"1e999", 0, "out of range"},
                      FaultCase{"t + speed", 4, "no variable of that name"},
                      FaultCase{"2*fade(t)", 2, "no function of that name"},
                      FaultCase{"sin", 0, "a function needs '(' after its name"},
                      FaultCase{"1+mod(1)", 2, "takes two arguments"},
                      FaultCase{"abs(1,2)", 0, "takes one argument"},
                      FaultCase{"clip(1,2)", 0, "takes three arguments"},
                      FaultCase{"if(1)", 0, "takes two or three arguments"},
                      FaultCase{"min(1,2", 7, "',' or ')' expected"},
                      FaultCase{"1 # 2", 2, "an operator expected"},
                      FaultCase{"#", 0, "a number, a name or '(' expected"},
                      FaultCase{"t\n", 1, "an operator expected"}));

TEST(Expression, RefusesNestingDeeperThanItsStack) {
  Expression expression;
  std::string message;
  const std::string deep =
      std::string(kMaxExprDepth + 1, '(') + "1" + std::string(kMaxExprDepth + 1, ')');
  EXPECT_FALSE(expression.Compile(deep, &message));
  EXPECT_NE(message.find("nested too deeply"), std::string::npos) << message;
  // Signs nest without any parenthesis, so the depth limit has to cover them as well.
  const std::string negations = std::string(1000, '-') + "1";
  EXPECT_FALSE(expression.Compile(negations, &message));
  EXPECT_NE(message.find("nested too deeply"), std::string::npos);
  // A long flat sum is not deep: each addition leaves one value on the stack.
  std::string sum = "1";
  for (int i = 0; i < 1000; ++i) sum += "+1";
  ASSERT_TRUE(expression.Compile(sum, &message)) << message;
  EXPECT_DOUBLE_EQ(expression.Evaluate(Values(0)), 1001);
  // A right-leaning chain of powers is deep, and refused before it overflows.
  std::string powers = "1";
  // Powers group from the right, so all 101 operands are waiting before the first power can be
  // applied.
  for (int i = 0; i < 100; ++i) powers += "^1";
  EXPECT_FALSE(expression.Compile(powers, &message));
  // The text checked for shows that the length was the reason, not the size of the number those
  // digits spell.
  const std::string tooLong(kMaxExprLength + 1, '1');
  EXPECT_FALSE(expression.Compile(tooLong, &message));
  EXPECT_NE(message.find("bytes long"), std::string::npos);
}

}  // namespace
}  // namespace textburn::caption
