// Interpretation of one token at a time, so that a parse can interpret each
// token as soon as the walk finds it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "always_inline.hpp"
#include "argline/parsed_values.hpp"
#include "argline/types.hpp"
#include "interpret/token_rules.hpp"
#include "search/occurrence_finder.hpp"
#include "search/short_token_search.hpp"
#include "search/utf8.hpp"
#include "values/value_store.hpp"

namespace argline::detail {

// Padded so that a 16-byte move may copy it.
inline constexpr char kFlagBytes[ValueStore::kMove] = "true";
constexpr std::string_view kFlagValue(kFlagBytes, 4);
// The name begins at this byte of the token, whatever prefix matched.
constexpr std::size_t kNameOffset = 2;

constexpr std::string_view kLeftDoubleQuote = "\u201C";
constexpr std::string_view kRightDoubleQuote = "\u201D";

// Length of the trimmable character that `value` starts with, or 0. Most
// values start with none, which the first byte alone tells.
ARGLINE_ALWAYS_INLINE std::size_t trimmable_prefix(std::string_view value) {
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
ARGLINE_ALWAYS_INLINE std::size_t trimmable_suffix(std::string_view value) {
  if (value.empty()) return 0;
  const char last = value.back();
  if (last == '"' || last == '`') return 1;
  if ((last == kLeftDoubleQuote.back() || last == kRightDoubleQuote.back()) &&
      (value.ends_with(kLeftDoubleQuote) || value.ends_with(kRightDoubleQuote))) {
    return kLeftDoubleQuote.size();
  }
  return 0;
}

ARGLINE_ALWAYS_INLINE std::string_view trim_quotation_marks(std::string_view value) {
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
ARGLINE_ALWAYS_INLINE Option split_option(Token token, SeparatorAt separator) {
  // Byte 2 may fall inside a character (after a one-byte prefix followed by
  // a multi-byte character, or inside a multi-byte prefix); the name then
  // starts at the next character so that it is always whole characters.
  const std::size_t name_start = utf8::next_boundary(token, kNameOffset);
  if (separator.offset == SIZE_MAX) return {token.substr(name_start), kFlagValue};

  // A separator before the name's start (an empty separator, or one right
  // after a short prefix) leaves the name empty.
  const std::size_t name_end = std::max(separator.offset, name_start);
  return {token.substr(name_start, name_end - name_start),
          trim_quotation_marks(token.substr(separator.offset + separator.length))};
}

// One parse's interpretation under `rules`: what it stores so far, and the
// marks of its searches.
class TokenInterpreter {
 public:
  // Tokens are views into `text`; a search may read past a token's end as
  // far as the end of `text`. Tokens from anywhere else: an empty `text`.
  TokenInterpreter(const TokenRules& rules, ParsedValues& values,
                   std::string_view text = {})
      : rules_(rules),
        limits_(rules.limits_in(text)),
        store_(values, rules.most_keys_compared()),
        move_limit_(load_limit(text, ValueStore::kMove)) {}

  // Must be called once the last token is stored, before the map is read.
  void finish() { store_.finish(); }

  // Stores the token's one (key, value) pair; tokens must come in text order.
  ARGLINE_ALWAYS_INLINE void operator()(Token token) {
    std::string_view key;
    std::string_view value = token;
    bool value_readable;
    if (rules_.is_option(token, limits_)) {
      const Option option =
          split_option(token, rules_.find_separator(token, limits_, marks_));
      key = option.name;
      value = option.value;
      value_readable = option.value.data() == kFlagBytes || readable(option.value);
    } else if (next_slot_ < rules_.option_names().size()) {
      key = rules_.option_names()[next_slot_++];
      value_readable = readable(token);
    } else if (collector_entry_ != kNoEntry) {
      store_.append_short(collector_entry_, token, readable(token));
      return;
    } else {
      collector_entry_ = store_.store(kCollectorKey, token, readable(token));
      return;
    }
    // One store for both kinds of key, so that its code is inlined once.
    store_.store(key, value, value_readable);
  }

 private:
  // Whether a view into a token has ValueStore::kMove readable bytes.
  bool readable(std::string_view part) const noexcept {
    return readable_below(part.data(), move_limit_);
  }

  const TokenRules& rules_;
  const TokenRules::Limits limits_;
  OccurrenceFinder::Marks marks_;
  ValueStore store_;
  // Positional tokens stored under an option name so far.
  std::size_t next_slot_ = 0;
  // The entry of "__text", once it has one.
  static constexpr std::size_t kNoEntry = SIZE_MAX;
  std::size_t collector_entry_ = kNoEntry;
  // See load_limit(): parts of the text below it have kMove readable bytes.
  std::uintptr_t move_limit_;
};

}  // namespace argline::detail
