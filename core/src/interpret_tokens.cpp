#include "argline/interpret_tokens.hpp"

#include <algorithm>
#include <optional>

#include "token_interpreter.hpp"
#include "utf8.hpp"

namespace argline {
namespace {

constexpr std::string_view kCollectorKey = "__text";
constexpr std::string_view kFlagValue = "true";
// The name begins at this byte of the token, whatever prefix matched.
constexpr std::size_t kNameOffset = 2;

constexpr std::string_view kLeftDoubleQuote = "\u201C";
constexpr std::string_view kRightDoubleQuote = "\u201D";

// Length of the trimmable character that `value` starts with, or 0. Most
// values start with none, which the first byte alone tells.
std::size_t trimmable_prefix(std::string_view value) {
  if (value.empty()) return 0;
  const char first = value.front();
  if (first == '"' || first == '`') return 1;
  if (first == kLeftDoubleQuote.front() &&
      (value.starts_with(kLeftDoubleQuote) || value.starts_with(kRightDoubleQuote))) {
    return kLeftDoubleQuote.size();
  }
  return 0;
}

// Length of the trimmable character that `value` ends with, or 0.
std::size_t trimmable_suffix(std::string_view value) {
  if (value.empty()) return 0;
  const char last = value.back();
  if (last == '"' || last == '`') return 1;
  if ((last == kLeftDoubleQuote.back() || last == kRightDoubleQuote.back()) &&
      (value.ends_with(kLeftDoubleQuote) || value.ends_with(kRightDoubleQuote))) {
    return kLeftDoubleQuote.size();
  }
  return 0;
}

std::string_view trim_quotation_marks(std::string_view value) {
  while (std::size_t n = trimmable_prefix(value)) value.remove_prefix(n);
  while (std::size_t n = trimmable_suffix(value)) value.remove_suffix(n);
  return value;
}

struct Option {
  std::string_view name;
  std::string_view value;
};

// `separator` is the first separator in list order that occurs in the
// token, at its first occurrence, if any does.
Option split_option(Token token, std::optional<detail::Occurrence> separator) {
  // Byte 2 may fall inside a character (after a one-byte prefix followed by
  // a multi-byte character, or inside a multi-byte prefix); the name then
  // starts at the next character so that it is always whole characters.
  const std::size_t name_start = utf8::next_boundary(token, kNameOffset);
  if (!separator) return {token.substr(name_start), kFlagValue};

  // A separator before the name's start (an empty separator, or one right
  // after a short prefix) leaves the name empty.
  const std::size_t name_end = std::max(separator->offset, name_start);
  return {token.substr(name_start, name_end - name_start),
          trim_quotation_marks(token.substr(separator->offset + separator->length))};
}

}  // namespace

namespace detail {

void TokenInterpreter::operator()(Token token) {
  if (prefix_matcher_.find(token, 0) != PrefixMatcher::npos) {
    const Option option = split_option(token, separator_finder_.find(token));
    assign_value(values_, option.name, option.value);
  } else if (next_slot_ < option_names_.size()) {
    assign_value(values_, option_names_[next_slot_++], token);
  } else {
    assign_value(values_, kCollectorKey, token);
  }
}

}  // namespace detail

void interpret_tokens(std::span<const Token> tokens,
                      std::span<const std::string_view> option_names,
                      std::span<const std::string_view> prefixes,
                      std::span<const std::string_view> separators,
                      ParsedValues& values) {
  detail::TokenInterpreter interpret(option_names, prefixes, separators, values);
  for (Token token : tokens) interpret(token);
}

}  // namespace argline
