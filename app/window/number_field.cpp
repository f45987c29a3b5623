/*
 * Turns a field's text into a decimal value, and from that value works out both the text a field
 * is repaired to on leaving and the warning shown by OK.
 */
#include "app/window/number_field.h"

#include <algorithm>

namespace plumavo {

namespace {

// Plain decimal digits with an optional sign, as a spin field parses them.
std::optional<long long> ParseDecimal(const QString& text) {
  bool ok = false;
  const long long v = text.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

int NumberFieldRules::ValueOf(const QString& text) const {
  const auto v = ParseDecimal(text);
  if (!v) return Minimum;
  return int(std::clamp<long long>(*v, Minimum, Maximum));
}

QString NumberFieldRules::RepairedOnExit(const QString& text) const {
  // With rules 1..100 and default 10, "007" reads 7 and "500" clamps to 100; neither matches its
  // text, so both become "10".
  return text == QString::number(ValueOf(text)) ? text : QString::number(Default);
}

std::optional<QString> CheckNumberField(const QString& text, int minimum, int maximum) {
  // Text that is not a number counts as 0, so it passes only when 0 is in range.
  const long long v = ParseDecimal(text).value_or(0);
  if (v >= minimum && v <= maximum) return std::nullopt;
  return "An number between " + QString::number(minimum) + " and " + QString::number(maximum) + " is required.";
}

}  // namespace plumavo
