/*
 * Turns the text of a frame rate into a fraction in lowest terms. A slash makes it a pair,
 * otherwise a dot makes it a decimal, otherwise it is a whole number, and Gcd reduces the result.
 * `rate` is written only once the text is accepted, so a failure leaves it as it was.
 */
#include "host/frame_rate.h"

#include <cmath>

#include "host/command_line.h"

namespace textburn::host {

namespace {

constexpr std::int64_t kMaxRateTerm = 1000000000;

std::int64_t Gcd(std::int64_t a, std::int64_t b) {
  while (b != 0) {
    const std::int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

bool ParseFrameRate(const std::string& text, FrameRate* rate, std::string* error) {
  std::int64_t numerator = 0, denominator = 1;
  const std::size_t dot = text.find('.');
  bool ok;
  if (text.find('/') != std::string::npos) {
    ok = ParseIntegerPair(text, '/', 1, kMaxRateTerm, &numerator, &denominator);
  } else if (dot != std::string::npos) {
    const std::string fraction = text.substr(dot + 1);
    std::int64_t whole = 0, part = 0;
    ok = !fraction.empty() && fraction.size() <= 6 && fraction[0] != '-' && fraction[0] != '+' &&
         ParseInteger(text.substr(0, dot), 0, kMaxRateTerm / 1000000, &whole) &&
         ParseInteger(fraction, 0, 999999, &part);
    if (ok) {
      denominator = 1;
      for (std::size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
      numerator = whole * denominator + part;
      // 29.97, 23.976, 59.94: the rates that are N * 1000 / 1001, written short.
      const double value = static_cast<double>(numerator) / static_cast<double>(denominator);
      // For 29.97, n is 30 and 30000/1001 lies within 0.005 of the value, so the rate becomes
      // 30000/1001. For 25.0, 25000/1001 is 0.025 away, so it stays 25. The last test keeps 1.0
      // whole, since 1000/1001 is also within 0.005 of it.
      const double n = std::round(value * 1.001);
      if (n >= 1 && std::fabs(n * 1000 / 1001 - value) < 0.005 && std::fabs(n - value) > 0.005) {
        numerator = static_cast<std::int64_t>(n) * 1000;
        denominator = 1001;
      }
    }
  } else {
    ok = ParseInteger(text, 1, kMaxRateTerm, &numerator);
  }
  if (!ok || numerator <= 0) {
    *error = "expected a frame rate such as 25, 30000/1001 or 29.97, got '" + text + "'";
    return false;
  }
  const std::int64_t divisor = Gcd(numerator, denominator);
  rate->numerator = numerator / divisor;
  rate->denominator = denominator / divisor;
  return true;
}

}  // namespace textburn::host
