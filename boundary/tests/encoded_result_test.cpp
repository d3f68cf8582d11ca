#include "encoded_result.hpp"
#include "decoded_result.hpp"

#include "argline/compiled_config.hpp"
#include "argline/run_parser.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace argline::boundary {
namespace {

using namespace std::string_literals;

ParsedValues values_of(const std::vector<std::pair<std::string, std::string>>& entries) {
  ParsedValues values;
  for (const auto& [key, value] : entries) assign_value(values, key, value);
  return values;
}

ParserConfig names_config(std::vector<std::string> names) {
  ParserConfig config;
  for (std::string& name : names) config.options.push_back({std::move(name)});
  return config;
}

TEST(EncodeResult, NamedKeysAsNumbersTheRestAsPieces) {
  const ParserConfig config = names_config({"file", "mode"});
  const KeyNames names(config);
  EncodedResult result;
  encode_result(values_of({{"mode", "prod"}, {"file", "x"}, {"k", "v"}, {"__text", "t"}}), names,
                1 << 29, result);
  EXPECT_EQ(result.bytes, "prodxkvt");
  EXPECT_EQ(result.string_ends, (std::vector<std::size_t>{8}));
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{4, 0, 0, 0, 0, 0, ~1, 4, ~0, 5, 6, 7, ~2, 8}));
}

TEST(EncodeResult, EndsCountUtf16CodeUnits) {
  const ParserConfig config;
  const KeyNames names(config);
  EncodedResult result;
  // é is one unit in two bytes, € one in three, 😀 two in four.
  encode_result(values_of({{"\xC3\xA9", "\xE2\x82\xAC\xF0\x9F\x98\x80"}, {"a", "b"}}), names,
                1 << 29, result);
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{2, 0, 0, 0, 0, 0, 1, 4, 5, 6}));
}

TEST(EncodeResult, StopsAtTheFirstEntryThatCannotBeMade) {
  const ParserConfig config = names_config({"a\0b"s});
  const KeyNames names(config);
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t longest;
    std::vector<std::int32_t> words;
  };
  const std::vector<Row> rows = {
      // A name with a NUL is still a key with a NUL.
      {"a NUL in a key", {{"k", "v"}, {"x\0y"s, "1"}, {"z", "2"}}, 100, {1, 1, 1, 0, 0, 0, 1, 2}},
      {"a NUL in a named key", {{"a\0b"s, "1"}}, 100, {0, 1, 1, 0, 0, 0}},
      {"a value too long", {{"k", "v"}, {"z", "123456"}}, 5, {1, 2, 0, 0, 0, 0, 1, 2}},
      // The value is tested before the key, as each entry's strings are made.
      {"a value too long and a NUL key", {{"x\0"s, "123456"}}, 5, {0, 2, 0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EncodedResult result;
    encode_result(values_of(row.entries), names, row.longest, result);
    EXPECT_EQ(result.words, row.words);
  }
}

TEST(EncodeResult, AKeyTooLongEndsWithItsMessageCut) {
  const ParserConfig config;
  const KeyNames names(config);
  EncodedResult result;
  encode_result(values_of({{"k", "v"}, {std::string(2000, 'x'), "1"}}), names, 1500, result);
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{1, 3, 0, 0, 0, 0, 1, 2}));
  ASSERT_EQ(result.string_ends.size(), 2u);
  const std::string message = result.bytes.substr(result.string_ends[0]);
  const std::string head = "Failed to set property with field `";
  EXPECT_EQ(message, head + std::string(1024 - head.size(), 'x') + "... (message cut from " +
                         std::to_string(head.size() + 2001) + " bytes)");
  encode_result(values_of({{"long", "v"}}), names, 3, result);
  EXPECT_EQ(result.bytes.substr(result.string_ends[0]), "Failed to set property with field `long`");
}

// A value is made from its UTF-8 bytes, a key by its code units: a key of
// more bytes than the longest string but no more units is sent.
TEST(EncodeResult, AKeyIsMeasuredByItsCodeUnits) {
  const ParserConfig config;
  const KeyNames names(config);
  const std::string euro = "\xE2\x82\xAC";
  EncodedResult result;
  encode_result(values_of({{euro + euro + euro, "v"}}), names, 3, result);
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0, 3, 4}));
  encode_result(values_of({{euro + euro + euro + euro, "v"}}), names, 3, result);
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{0, 3, 0, 0, 0, 0}));
  encode_result(values_of({{"k", euro + euro}}), names, 3, result);
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{0, 2, 0, 0, 0, 0}));
}

TEST(EncodeResult, ALongResultIsCutIntoStringsBetweenPieces) {
  const ParserConfig config;
  const KeyNames names(config);
  // Keys, which always go into the pieces, long enough to fill strings.
  const std::string half(kStringBytes / 2, 'a');
  const std::string other(kStringBytes / 2, 'c');
  const std::string big(kStringBytes + 10, 'b');
  EncodedResult result;
  encode_result(values_of({{half, "1"}, {other, "2"}, {big, "3"}, {"k", "v"}}), names, 1 << 29,
                result);
  const auto n = static_cast<std::int32_t>(half.size());
  const auto m = static_cast<std::int32_t>(big.size());
  // The second key no longer fits the first string: it starts the second;
  // the big key, alone, fills the third, and its value starts a fourth.
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{4, 0, 0, 0, 0, 0, n, n + 1, kNewString | n, n + 1,
                                                     kNewString | m, kNewString | 1, 2, 3}));
  EXPECT_EQ(result.string_ends,
            (std::vector<std::size_t>{half.size() + 1, 2 * half.size() + 2,
                                      2 * half.size() + 2 + big.size(), result.bytes.size()}));
}

TEST(EncodeResult, ALongValueIsAStringOfItsOwn) {
  const ParserConfig config = names_config({"file"});
  const KeyNames names(config);
  const std::string shorter(kOwnStringBytes - 1, 's');
  const std::string own(kOwnStringBytes, 'o');
  EncodedResult result;
  encode_result(values_of({{"a", shorter}, {"file", own}, {"b", "v"}}), names, 1 << 29, result);
  const auto n = static_cast<std::int32_t>(shorter.size());
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{3, 0, 0, 0, 0, 0, 1, 1 + n, ~0, kOwnString, 2 + n, 3 + n}));
  EXPECT_EQ(result.bytes, "a" + shorter + "bv");
  EXPECT_EQ(result.own_strings, (std::vector<std::string>{own}));
}

}  // namespace
}  // namespace argline::boundary

namespace argline::boundary {
namespace {

TEST(IsPlain, FindsANulOrANonAsciiByteAtAnyOffset) {
  EXPECT_TRUE(is_plain(""));
  for (std::size_t length = 1; length <= 20; ++length) {
    const std::string ascii(length, 'a');
    EXPECT_TRUE(is_plain(ascii));
    for (std::size_t at = 0; at < length; ++at) {
      for (const char byte : {'\0', '\x80', '\xC3', '\xFF', '\x7F'}) {
        std::string text = ascii;
        text[at] = byte;
        SCOPED_TRACE(testing::Message() << length << " bytes, " << int(byte) << " at " << at);
        EXPECT_EQ(is_plain(text), byte == '\x7F');
      }
    }
  }
}

TEST(EncodeResult, PlainEntriesGiveTheSameWords) {
  const ParserConfig config = names_config({"file"});
  const KeyNames names(config);
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"file", "x"}, {"mode", "release"}, {"j", "4"}, {"__text", "a b"}};
  EncodedResult plain;
  EncodedResult counted;
  encode_result(values_of(entries), names, 1 << 29, plain, PieceForm::kPlain);
  encode_result(values_of(entries), names, 1 << 29, counted, PieceForm::kUtf8);
  EXPECT_EQ(plain.words, counted.words);
  EXPECT_EQ(plain.bytes, counted.bytes);
}

// Latin-1 pieces are the UTF-8 ones a byte per character, with the same
// words: a unit is a character below U+0100.
TEST(EncodeResult, Latin1PiecesHoldOneByteACharacterAndTheSameWords) {
  const ParserConfig config = names_config({"file"});
  const KeyNames names(config);
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string latin1;
  };
  const std::vector<Row> rows = {
      {"ASCII", {{"mode", "release"}, {"file", "x"}}, "modereleasex"},
      {"the first and last two-byte characters",
       {{"\xC2\x80", "\xC3\xBF"}, {"k", "a\xC3\xA9z"}},
       "\x80\xFF" "ka\xE9z"},
      {"U+0000 in a value", {{"k", "a\0b"s}}, "ka\0b"s},
      {"a value of its own after Latin-1",
       {{"\xC3\xBC", std::string(5000, 'v')}, {"b", "\xC3\xBC"}},
       "\xFC" "b\xFC"},
  };
  // A value of its own is written so too.
  EncodedResult own;
  encode_result(values_of({{"k", std::string(5000, 'v') + "\xC3\xA9"}}), names, 1 << 29, own,
                PieceForm::kLatin1);
  ASSERT_EQ(own.own_strings.size(), 1u);
  EXPECT_EQ(own.own_strings[0], std::string(5000, 'v') + "\xE9");
  for (const Row& row : rows) {
    EncodedResult latin1;
    EncodedResult utf8;
    encode_result(values_of(row.entries), names, 1 << 29, latin1, PieceForm::kLatin1);
    encode_result(values_of(row.entries), names, 1 << 29, utf8, PieceForm::kUtf8);
    EXPECT_TRUE(latin1.latin1) << row.name;
    EXPECT_FALSE(utf8.latin1) << row.name;
    EXPECT_EQ(latin1.bytes, row.latin1) << row.name;
    EXPECT_EQ(latin1.words, utf8.words) << row.name;
    ASSERT_EQ(latin1.own_strings.size(), utf8.own_strings.size()) << row.name;
  }
}

TEST(EncodeResult, Latin1TextsAreThoseBelowU0100) {
  struct Row {
    std::string text;
    bool latin1;
  };
  const std::vector<Row> rows = {
      {"", true},
      {"plain ascii text of some length", true},
      {"\xC3\xBF", true},                     // U+00FF
      {"\xC4\x80", false},                    // U+0100
      {"\xE2\x82\xAC", false},                // U+20AC
      {"\xF0\x9F\x98\x80", false},            // U+1F600
      {"\xEF\xBF\xBD", false},                // U+FFFD, a lone surrogate read
      {"abcdefg\xC3\xA9\xC3\xA9" "abcdefgh", true},
  };
  for (const Row& row : rows) {
    // At every place in a word and after it.
    for (std::size_t pad = 0; pad < 9; ++pad) {
      const std::string text = std::string(pad, 'p') + row.text + std::string(pad, 'q');
      EXPECT_EQ(is_latin1(text), row.latin1) << row.text << " after " << pad;
    }
  }
}

}  // namespace
}  // namespace argline::boundary

namespace argline::boundary {
namespace {

TEST(EncodeResult, CountsCodeUnitsOfEveryCharacterLengthAtEveryOffset) {
  const ParserConfig config;
  const KeyNames names(config);
  // Characters of 1 to 4 bytes (1, 1, 1 and 2 code units), at every offset of
  // the eight-byte words the count reads.
  const std::vector<std::pair<std::string, std::int32_t>> characters = {
      {"a", 1}, {"\xC3\xA9", 1}, {"\xE2\x82\xAC", 1}, {"\xF0\x9F\x98\x80", 2}};
  for (std::size_t pad = 0; pad < 16; ++pad) {
    std::string value(pad, 'x');
    std::int32_t units = static_cast<std::int32_t>(pad);
    for (int round = 0; round < 3; ++round) {
      for (const auto& [bytes, count] : characters) {
        value += bytes;
        units += count;
      }
    }
    EncodedResult result;
    encode_result(values_of({{"k", value}}), names, 1 << 29, result);
    SCOPED_TRACE(pad);
    EXPECT_EQ(result.words, (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0, 1, 1 + units}));
  }
}

}  // namespace
}  // namespace argline::boundary

namespace argline::boundary {
namespace {

using decoding::decoded;
using decoding::Decoded;
using decoding::utf16_of;

TEST(EncodeResult, KeysAndValuesStandingInTheTextComeBackAsWhereTheyStand) {
  ParserConfig config = names_config({"file"});
  config.prefixes = {"--"};
  config.separators = {"="};
  config.quotes = {{"'", "'"}};
  const CompiledConfig compiled = compile(config);
  const KeyNames names(compiled.config());
  const std::string w = "0123456789abcdef";
  const std::u16string uw = u"0123456789abcdef";
  struct Row {
    const char* name;
    std::string text;
    PieceForm form;
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    std::size_t stretches;
  };
  const std::vector<Row> rows = {
      {"plain", "a --mode=prod --v b", PieceForm::kPlain,
       {{u"file", u"a"}, {u"mode", u"prod"}, {u"v", u"true"}, {u"__text", u"b"}}, 5},
      // A pair of units before each stretch, and one inside.
      // Outside plain ASCII only parts of 16 bytes or more are sent so.
      {"surrogate pairs", "\xF0\x9F\x98\x80" + w + " --k=\xF0\x9F\x98\x80x" + w + " \xF0\x9F\x98\x80y" + w,
       PieceForm::kUtf8,
       {{u"file", u"\U0001F600" + uw}, {u"k", u"\U0001F600x" + uw}, {u"__text", u"\U0001F600y" + uw}}, 3},
      // A pair of units between two stretches, in a value that was joined.
      {"a surrogate pair between stretches", "--t=\xF0\x9F\x98\x80 --t=b " + w + " " + w, PieceForm::kUtf8,
       {{u"t", u"\U0001F600 b"}, {u"file", uw}, {u"__text", uw}}, 2},
      {"Latin-1", "\xC3\xA9" + w + " --\xC3\xBC=\xC3\xA0" + w + " z" + w, PieceForm::kLatin1,
       {{u"file", u"\u00e9" + uw}, {u"\u00fc", u"\u00e0" + uw}, {u"__text", u"z" + uw}}, 3},
      // A joined value stands nowhere; what follows it still does.
      {"joined", "--t=a --t=b 'x y' c --t=", PieceForm::kPlain,
       {{u"t", u"a b "}, {u"file", u"x y"}, {u"__text", u"c"}}, 3},
      // U+FFFD may be a lone surrogate in the caller's string.
      {"U+FFFD", "\xEF\xBF\xBD" + w + " --k=\xEF\xBF\xBD" "a z" + w, PieceForm::kUtf8,
       {{u"file", u"\uFFFD" + uw}, {u"k", u"\uFFFDa"}, {u"__text", u"z" + uw}}, 1},
  };
  for (const Row& row : rows) {
    EncodedResult result;
    encode_result(run_parser(row.text, compiled), names, 1 << 29, result, row.form, row.text);
    const Decoded got = decoded(result, compiled.config(), utf16_of(row.text));
    EXPECT_EQ(got.entries, row.entries) << row.name;
    EXPECT_EQ(got.stretches, row.stretches) << row.name;
  }
}

TEST(EncodeResult, NoStretchesWithoutTheText) {
  ParserConfig config;
  config.prefixes = {"--"};
  config.separators = {"="};
  const CompiledConfig compiled = compile(config);
  const KeyNames names(compiled.config());
  EncodedResult result;
  encode_result(run_parser("--k=v", compiled), names, 1 << 29, result, PieceForm::kPlain);
  EXPECT_EQ(result.bytes, "kv");
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0, 1, 2}));
}

}  // namespace
}  // namespace argline::boundary

namespace argline::boundary {
namespace {

// The name "file", the prefix "--" and the separator "=".
ParserConfig option_config() {
  ParserConfig config = names_config({"file"});
  config.prefixes = {"--"};
  config.separators = {"="};
  return config;
}

TEST(EncodeResult, ShortKeysGetSlotsAheadOfTheEntriesThenComeBackAsThem) {
  const CompiledConfig compiled = compile(option_config());
  const KeyNames names(compiled.config());
  KnownKeys known;
  EncodedResult result;
  const std::string text = "a --mode=prod --v --a-key-too-long-to-hold=1";
  encode_result(run_parser(text, compiled), names, 1 << 29, result, PieceForm::kPlain, text, &known);
  // "mode" and "v" get slots 0 and 1, sent ahead; the name and the long
  // key do not.
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{
                              4, 0, 0, 2, 0, 0, kTextKeys - 4, 8, kTextKeys - 16, 17,
                              ~0, kTextValues - 0, 1, kKnownKeys - 0, kTextValues - 9, 13,
                              kKnownKeys - 1, kTrueValue, kTextKeys - 20, 42, kTextValues - 43, 44}));
  encode_result(run_parser("--v --z --mode=dev", compiled), names, 1 << 29, result,
                PieceForm::kPlain, "--v --z --mode=dev", &known);
  EXPECT_EQ(result.words, (std::vector<std::int32_t>{
                              3, 0, 0, 1, 2, 0, kTextKeys - 6, 7, kKnownKeys - 1, kTrueValue,
                              kKnownKeys - 2, kTrueValue, kKnownKeys - 0, kTextValues - 15, 18}));
}

// Many calls, each with keys seen before and new ones, some failing part
// way: decoded with the filler's slots kept from call to call, every result
// is what the parse gave, across the table starting again.
TEST(EncodeResult, KnownKeysStayInStepWithTheFillerAcrossCalls) {
  const CompiledConfig compiled = compile(option_config());
  const KeyNames names(compiled.config());
  KnownKeys known;
  std::vector<std::u16string> slots;
  EncodedResult result;
  // Parsed into again and again, as the boundary does, its room given back
  // by every encoding, those that end early included.
  ParsedValues values;
  for (int call = 0; call < 200; ++call) {
    std::string text = "x";
    for (int k = 0; k < 40; ++k) text += " --k" + std::to_string((call * 7 + k * 13) % 3000) + "=v";
    // Every fifth call has a key with a NUL part way, which ends it there.
    if (call % 5 == 0) text.insert(text.size() / 2, std::string(" --n\0ul=1 --late=1", 18));
    run_parser(text, compiled, values);
    std::vector<std::pair<std::u16string, std::u16string>> expected;
    for (const auto& [key, value] : values) {
      if (key.find('\0') != std::string::npos) break;
      expected.emplace_back(utf16_of(key), utf16_of(value));
    }
    const PieceForm form = call % 5 == 0 ? PieceForm::kUtf8 : PieceForm::kPlain;
    encode_result(std::move(values), names, 1 << 29, result, form, text, &known);
    EXPECT_TRUE(values.empty());
    const Decoded got = decoded(result, compiled.config(), utf16_of(text), &slots);
    ASSERT_EQ(got.entries, expected) << "call " << call;
  }
  EXPECT_LE(known.size(), KnownKeys::kSlots);
}

}  // namespace
}  // namespace argline::boundary
