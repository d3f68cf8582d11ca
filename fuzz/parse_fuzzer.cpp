// Fuzzes the whole parse and checks what must hold for every input:
// - tokens lie inside the text, in text order, and never overlap;
// - every token stores exactly one (key, value), and run_parser's map is what
//   those pairs give when joined by assign_value in token order;
// - an option's name starts at the first character boundary at or after
//   byte 2 and is whole characters; its value comes from the token;
// - no key or value holds a byte that the input did not;
// - every fast search gives what the plain search it stands in for gives:
//   the block walk the tokens of the character walk, the tries and the
//   automaton (every list searched all at once) what searching entry by
//   entry gives, the value map's keys hashed what comparing them gives, and
//   run_parser the same entries in the same order whichever searches it
//   uses;
// - a configuration compiled once parses as run_parser does, for that text
//   and another;
// - where the map says it found a key or a value in the text, its bytes
//   stand there;
// - the result encoded for the JavaScript filler, decoded as the filler
//   does, is the map, in every form the input allows; and UTF-8 pieces
//   turned into UTF-16 for the host are what the plain decoding gives.
// Crashes, leaks and undefined behaviour are caught by the sanitizers.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "argline.hpp"
#include "decoded_result.hpp"
#include "encoded_result.hpp"
#include "fuzz_input.hpp"
#include "parse_with.hpp"
#include "search/search_paths.hpp"
#include "search/utf8_structure.hpp"
#include "tokenize/token_walk.hpp"
#include "utf8_to_utf16.hpp"

namespace argline::fuzz {
namespace {

void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", what, file, line);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? void() : fail(#condition, __FILE__, __LINE__))

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF. Text that comes from JavaScript always is.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t min = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2, min = 0x80, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3, min = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4, min = 0x10000, code = lead & 0x07u;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if (!is_continuation(byte)) return false;
      code = (code << 6) | (byte & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

bool all_valid_utf8(const FuzzInput& input) {
  const ParserConfig& config = input.config;
  if (!is_valid_utf8(input.text)) return false;
  for (const OptionConfig& option : config.options) {
    if (!is_valid_utf8(option.name)) return false;
  }
  for (const std::string& prefix : config.prefixes) {
    if (!is_valid_utf8(prefix)) return false;
  }
  for (const std::string& separator : config.separators) {
    if (!is_valid_utf8(separator)) return false;
  }
  for (const std::vector<std::string>& entry : config.quotes) {
    for (const std::string& text : entry) {
      if (!is_valid_utf8(text)) return false;
    }
  }
  return true;
}

std::vector<QuotePair> pairs_of(const ParserConfig& config) {
  std::vector<QuotePair> pairs;
  for (const std::vector<std::string>& entry : config.quotes) {
    if (entry.size() == 2) pairs.push_back({entry[0], entry[1]});
  }
  return pairs;
}

std::vector<std::string_view> views_of(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

// Without quote pairs the tokens of UTF-8 text are exactly the non-empty
// runs between spaces.
std::vector<std::string_view> split_on_spaces(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      if (i > start) words.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

void check_tokens(std::string_view text, std::span<const Token> tokens,
                  bool has_pairs, bool valid_utf8) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* previous_end = begin;
  for (Token token : tokens) {
    FUZZ_CHECK(token.data() >= previous_end);  // in order, no overlap
    FUZZ_CHECK(token.size() <= static_cast<std::size_t>(end - token.data()));
    FUZZ_CHECK(has_pairs || !token.empty());  // only a quotation is empty
    if (valid_utf8) FUZZ_CHECK(is_valid_utf8(token));
    previous_end = token.data() + token.size();
  }
}

bool is_option(Token token, std::span<const std::string_view> prefixes) {
  for (std::string_view prefix : prefixes) {
    if (token.starts_with(prefix)) return true;
  }
  return false;
}

bool occurs_any(Token token, std::span<const std::string_view> separators) {
  for (std::string_view separator : separators) {
    if (token.find(separator) != Token::npos) return true;
  }
  return false;
}

std::size_t name_start(Token token) {
  std::size_t start = token.size() < 2 ? token.size() : 2;
  while (start < token.size() &&
         is_continuation(static_cast<unsigned char>(token[start]))) {
    ++start;
  }
  return start;
}

bool is_trimmed_mark_at_start(std::string_view value) {
  return value.starts_with('"') || value.starts_with('`') ||
         value.starts_with("\u201C") || value.starts_with("\u201D");
}

bool is_trimmed_mark_at_end(std::string_view value) {
  return value.ends_with('"') || value.ends_with('`') ||
         value.ends_with("\u201C") || value.ends_with("\u201D");
}

void check_option(Token token, std::string_view name, std::string_view value,
                  std::span<const std::string_view> separators,
                  bool valid_utf8) {
  const std::size_t start = name_start(token);
  FUZZ_CHECK(token.substr(start, name.size()) == name);
  if (valid_utf8) FUZZ_CHECK(is_valid_utf8(name));
  if (!occurs_any(token, separators)) {
    FUZZ_CHECK(name.size() == token.size() - start);
    FUZZ_CHECK(value == "true");
    return;
  }
  // The value is the end of the token, less the marks trimmed off it. (With
  // an empty separator it may start before the name does.)
  FUZZ_CHECK(!is_trimmed_mark_at_start(value));
  FUZZ_CHECK(!is_trimmed_mark_at_end(value));
  std::string_view untrimmed_end = token;
  while (is_trimmed_mark_at_end(untrimmed_end)) {
    untrimmed_end.remove_suffix(untrimmed_end.ends_with('"') ||
                                        untrimmed_end.ends_with('`')
                                    ? 1
                                    : 3);
  }
  if (valid_utf8) {
    FUZZ_CHECK(untrimmed_end.ends_with(value));
  } else {
    FUZZ_CHECK(token.find(value) != Token::npos);
  }
}

// Bytes a key or value may hold: those of the input, plus the constant texts
// "true", "__text" and the joining space.
struct ByteSet {
  std::array<bool, 256> has{};
  void add(std::string_view text) {
    for (char c : text) has[static_cast<unsigned char>(c)] = true;
  }
  bool covers(std::string_view text) const {
    for (char c : text) {
      if (!has[static_cast<unsigned char>(c)]) return false;
    }
    return true;
  }
};

void check_provenance(const FuzzInput& input, const ParsedValues& values) {
  ByteSet value_bytes;
  value_bytes.add(input.text);
  value_bytes.add("true ");
  ByteSet key_bytes;
  key_bytes.add(input.text);
  key_bytes.add("__text");
  for (const OptionConfig& option : input.config.options) key_bytes.add(option.name);
  for (const auto& [key, value] : values) {
    FUZZ_CHECK(key_bytes.covers(key));
    FUZZ_CHECK(value_bytes.covers(value));
  }
}

// The entries in key order; keys must be unique, and each must be found
// again by a lookup.
std::vector<std::pair<std::string, std::string>> checked_entries(
    const ParsedValues& values) {
  std::vector<std::pair<std::string, std::string>> entries(values.begin(),
                                                           values.end());
  std::sort(entries.begin(), entries.end());
  for (std::size_t i = 1; i < entries.size(); ++i) {
    FUZZ_CHECK(entries[i - 1].first != entries[i].first);
  }
  for (const auto& [key, value] : entries) {
    const auto found = values.find(key);
    FUZZ_CHECK(found != values.end());
    FUZZ_CHECK(found->first == key && found->second == value);
  }
  return entries;
}

// Whether the character walk visits every byte that is not a continuation
// byte, found the slow way.
bool walk_visits_every_lead(std::string_view text) {
  std::size_t next_visit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (i == next_visit) {
      next_visit += byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    } else if (!is_continuation(byte)) {
      return false;
    }
  }
  return true;
}

std::vector<Token> walked_tokens(std::string_view text, std::span<const QuotePair> pairs,
                                 const detail::SearchPaths& paths) {
  std::vector<Token> tokens;
  detail::for_each_token(text, pairs, [&tokens](Token token) { tokens.push_back(token); },
                         paths);
  return tokens;
}

bool same_views(std::span<const Token> a, std::span<const Token> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](Token x, Token y) {
    return x.data() == y.data() && x.size() == y.size();
  });
}

std::vector<ParsedValues::Entry> in_order(const ParsedValues& values) {
  return {values.begin(), values.end()};
}

// Every combination of fast and plain searches parses alike, entry order
// included; the tokens of the block walk are those of the character walk.
void check_search_paths(const FuzzInput& input, std::span<const QuotePair> pairs,
                        const ParsedValues& values) {
  // The block walk's condition: met by every valid text, and sufficient.
  const bool by_blocks = utf8::walks_lead_to_lead(input.text);
  if (is_valid_utf8(input.text)) FUZZ_CHECK(by_blocks);
  if (by_blocks) FUZZ_CHECK(walk_visits_every_lead(input.text));
  const std::vector<Token> by_characters =
      walked_tokens(input.text, pairs, {.most_searched_one_by_one = detail::kAlwaysOneByOne,
                                        .blocks = false});
  for (const std::size_t cut_off : {std::size_t{0}, detail::kAlwaysOneByOne}) {
    for (const bool blocks : {false, true}) {
      const detail::SearchPaths paths{.most_searched_one_by_one = cut_off,
                                      .most_keys_compared = cut_off,
                                      .blocks = blocks};
      FUZZ_CHECK(same_views(walked_tokens(input.text, pairs, paths), by_characters));
      FUZZ_CHECK(in_order(detail::parse_with(input.text, input.config, paths)) ==
                 in_order(values));
    }
  }
}

// The configuration compiled once parses the text as the parse that builds
// its searches in place does, and then another text too, from the same
// compiled form.
// Where a parse says it found an entry's key or value, in the text it
// parsed, the entry's bytes stand: the boundary sends such parts as places
// in the caller's string and does not compare them again. A value joined
// from several tokens has no source.
void check_sources(std::string_view text, const ParsedValues& values) {
  const std::vector<ParsedValues::Source>& sources = values.sources();
  FUZZ_CHECK(sources.size() <= values.size());
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  auto stands_in_text = [&](const char* source, const std::string& bytes) {
    const auto at = reinterpret_cast<std::uintptr_t>(source);
    if (source == nullptr || at < begin || at > begin + text.size()) return;
    const std::size_t offset = at - begin;
    FUZZ_CHECK(bytes.size() <= text.size() - offset);
    FUZZ_CHECK(text.substr(offset, bytes.size()) == bytes);
  };
  std::size_t i = 0;
  for (const auto& [key, value] : values) {
    if (i == sources.size()) break;
    stands_in_text(sources[i].key, key);
    stands_in_text(sources[i].value, value);
    ++i;
  }
}

// Whether every text of the configuration passes `test`.
template <typename Test>
bool every_config_text(const ParserConfig& config, Test test) {
  for (const OptionConfig& option : config.options) if (!test(option.name)) return false;
  for (const std::string& text : config.prefixes) if (!test(text)) return false;
  for (const std::string& text : config.separators) if (!test(text)) return false;
  for (const std::vector<std::string>& entry : config.quotes) {
    for (const std::string& text : entry) if (!test(text)) return false;
  }
  return true;
}

// The known keys, kept from input to input as they are from call to call,
// with the filler's strings for their slots.
boundary::KnownKeys fuzz_known_keys;
// The map each input is parsed into, kept from input to input with the room
// the encoding gives back, as the boundary keeps it.
ParsedValues fuzz_values;
std::vector<std::u16string> fuzz_known_slots;

// What the JavaScript filler makes of the encoded result is the map: every
// entry, in order, whether sent as a piece, a name, a known key, "true" or
// a place in the text, in each form the text and configuration allow. Only
// for valid UTF-8, as every text from JavaScript is.
void check_encoded(const FuzzInput& input, const CompiledConfig& compiled, std::string_view text) {
  const std::vector<std::pair<std::string, std::string>> expected =
      in_order(run_parser(text, compiled));
  std::vector<boundary::PieceForm> forms = {boundary::PieceForm::kUtf8};
  if (boundary::is_latin1(text) && every_config_text(input.config, boundary::is_latin1)) {
    forms.push_back(boundary::PieceForm::kLatin1);
  }
  if (boundary::is_plain(text) && every_config_text(input.config, boundary::is_plain)) {
    forms.push_back(boundary::PieceForm::kPlain);
  }
  const boundary::KeyNames names(compiled.config());
  const std::u16string units = boundary::decoding::utf16_of(text);
  for (const boundary::PieceForm form : forms) {
    boundary::EncodedResult result;
    run_parser(text, compiled, fuzz_values);
    boundary::encode_result(std::move(fuzz_values), names, std::size_t{1} << 29, result, form,
                            text, &fuzz_known_keys);
    const auto entries = static_cast<std::size_t>(result.words[0]);
    FUZZ_CHECK(entries <= expected.size());
    // A key with a NUL ends the result there, with the entries before it.
    if (result.words[1] == 0) FUZZ_CHECK(entries == expected.size());
    FUZZ_CHECK(result.string_ends.size() == 1 && result.own_strings.empty());
    if (!result.latin1) {
      std::u16string wide(result.bytes.size(), u'\0');
      wide.resize(boundary::utf8_to_utf16(result.bytes.data(), result.bytes.size(), wide.data()));
      FUZZ_CHECK(wide == boundary::decoding::utf16_of(result.bytes));
    }
    const boundary::decoding::Decoded got =
        boundary::decoding::decoded(result, compiled.config(), units, &fuzz_known_slots);
    for (std::size_t i = 0; i < entries; ++i) {
      FUZZ_CHECK(got.entries[i].first == boundary::decoding::utf16_of(expected[i].first));
      FUZZ_CHECK(got.entries[i].second == boundary::decoding::utf16_of(expected[i].second));
    }
  }
}

void check_compiled(const FuzzInput& input, const ParsedValues& values) {
  const CompiledConfig compiled = compile(ParserConfig(input.config));
  const std::string_view text(input.text);
  const ParsedValues parsed = run_parser(text, compiled);
  FUZZ_CHECK(in_order(parsed) == in_order(values));
  check_sources(text, parsed);
  if (all_valid_utf8(input)) check_encoded(input, compiled, text);
  const std::string_view rest = std::string_view(input.text).substr(input.text.size() / 3);
  FUZZ_CHECK(in_order(run_parser(rest, compiled)) ==
             in_order(run_parser(std::string(rest), ParserConfig(input.config))));
}

void check_parse(const FuzzInput& input) {
  const bool valid_utf8 = all_valid_utf8(input);
  const std::vector<QuotePair> pairs = pairs_of(input.config);
  const std::vector<Token> tokens = tokenize(input.text, pairs);
  check_tokens(input.text, tokens, !pairs.empty(), valid_utf8);
  // (In bytes that are not UTF-8 a lead byte can swallow the space after it,
  // as the walk steps by whole characters.)
  if (pairs.empty() && valid_utf8) {
    const std::vector<std::string_view> words = split_on_spaces(input.text);
    FUZZ_CHECK(tokens.size() == words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      FUZZ_CHECK(tokens[i].data() == words[i].data());
      FUZZ_CHECK(tokens[i].size() == words[i].size());
    }
  }

  std::vector<std::string_view> names;
  for (const OptionConfig& option : input.config.options) names.push_back(option.name);
  const std::vector<std::string_view> prefixes = views_of(input.config.prefixes);
  const std::vector<std::string_view> separators = views_of(input.config.separators);

  // Each token on its own must store exactly one pair; the positional slot it
  // would take is handed in as the first name.
  ParsedValues expected;
  std::span<const std::string_view> free_slots = names;
  for (Token token : tokens) {
    ParsedValues single;
    interpret_tokens(std::span(&token, 1), free_slots, prefixes, separators,
                     single);
    FUZZ_CHECK(single.size() == 1);
    const auto& [key, value] = *single.begin();
    if (is_option(token, prefixes)) {
      check_option(token, key, value, separators, valid_utf8);
    } else {
      FUZZ_CHECK(value == token);
      if (free_slots.empty()) {
        FUZZ_CHECK(key == "__text");
      } else {
        FUZZ_CHECK(key == free_slots.front());
        free_slots = free_slots.subspan(1);
      }
    }
    assign_value(expected, key, value);
  }

  const ParsedValues values = run_parser(input.text, input.config);
  FUZZ_CHECK(checked_entries(values) == checked_entries(expected));
  // Keys in the order they first appear, as assign_value in token order
  // gives them.
  FUZZ_CHECK(in_order(values) == in_order(expected));
  check_provenance(input, values);
  check_search_paths(input, pairs, values);
  check_compiled(input, values);
}

}  // namespace
}  // namespace argline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  argline::fuzz::check_parse(argline::fuzz::decode_input(bytes));
  return 0;
}
