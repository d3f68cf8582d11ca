// The C interface of the WebAssembly module, for the JavaScript boundary in
// this folder (boundary.mjs), which reads and checks the input with the
// shared reader and writes the text and the packed configuration into the
// module's memory; the result goes back in one block, for the shared filler.
//
// argline_parse(text, text bytes, packed, packed bytes, shape, shape words,
// longest string in bytes, boundary::KeysUse, configuration id) returns a
// block of little-endian u32 words:
//   string count s, word count w, byte count b, own string count o, form f,
//   s string ends (byte offsets into the bytes), w result words,
//   o own string lengths, b bytes, then the own strings' bytes.
// The strings' bytes, the own strings' too, are UTF-8 with a form of
// kUtf8Strings, and UTF-16LE code units with kUtf16Strings; ends and
// lengths count bytes either way.
// argline_tokenize(text, text bytes, packed, packed bytes, shape, shape
// words) returns: token count, then each token's byte offset in the text
// and its byte length.
// A call with no shape words reads neither `packed` nor `shape`: it uses
// the configuration of the id a result's words gave (boundary::kConfigIdWord),
// or with id 0 the one of the call before. argline_parse returns kNotKept
// (1, never a block's address) when that configuration is not kept: the
// caller then sends it whole. Both return 0 when the packed configuration
// does not fit its shape or the response's block cannot be had. The
// response lives in a block the module keeps, valid until the next call:
// the caller frees nothing.
// Running out of memory anywhere else traps: the module is built without
// exceptions, so a failed allocation aborts, and the boundary then starts a
// fresh instance.
//
// Example (JavaScript):
//   const block = exports.argline_alloc(size);  // ...text, packed, shape...
//   const response = exports.argline_parse(text, n, packed, m, shape, k, max, use, 0);
//   // ...read it before the next call

#include <argline.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "config_cache.hpp"
#include "encoded_result.hpp"
#include "utf8_to_utf16.hpp"

namespace argline::wasm {
namespace {

// One instance runs one call at a time.
boundary::ConfigCache configs;
// The parsed values of the running call; a short result's room is kept for
// the next.
ParsedValues parsed_values;
// What a call works in, kept for the next: the encoded result, and the block
// its response is written into, each kept while at most kKeptBytes.
boundary::EncodedResult kept_result;
// The keys the boundary holds by slot (see known_keys.hpp).
boundary::KnownKeys known_keys;
unsigned char* response_block = nullptr;
std::size_t response_capacity = 0;
constexpr std::size_t kKeptBytes = 64 * 1024;
// What argline_parse returns for a configuration id no longer kept.
unsigned char* const kNotKept = reinterpret_cast<unsigned char*>(std::uintptr_t{1});

// Room for a response of `size` bytes, valid until the next call; nullptr
// when memory cannot grow.
unsigned char* response_room(std::size_t size) {
  if (size == 0) size = 1;
  if (size > response_capacity || (response_capacity > kKeptBytes && size <= kKeptBytes)) {
    std::free(response_block);
    response_block = static_cast<unsigned char*>(std::malloc(size));
    response_capacity = response_block == nullptr ? 0 : size;
  }
  return response_block;
}

// Gives back the room a large result took.
void release_large_result() {
  if (kept_result.bytes.capacity() > kKeptBytes || kept_result.words.capacity() > kKeptBytes / 4 ||
      !kept_result.own_strings.empty()) {
    kept_result = {};
  }
}

// Writes a response into the kept response block, which the caller reads
// before its next call.
class ResponseWriter {
 public:
  explicit ResponseWriter(std::size_t size) : start_(response_room(size)), at_(start_) {}

  bool ok() const { return start_ != nullptr; }
  unsigned char* release() { return start_; }

  void number(std::uint64_t value) {
    number_at(at_, value);
    at_ += 4;
  }
  // A number in place of one written before, `offset` bytes from the start.
  void number_at_offset(std::size_t offset, std::uint64_t value) {
    number_at(start_ + offset, value);
  }
  // WebAssembly's memory is little-endian, as number() writes them.
  void words(const std::vector<std::int32_t>& words) {
    std::memcpy(at_, words.data(), 4 * words.size());
    at_ += 4 * words.size();
  }
  void bytes(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }

 private:
  static void number_at(unsigned char* at, std::uint64_t value) {
    const auto word = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<unsigned char>(word >> shift);
  }

  unsigned char* start_;
  unsigned char* at_;
};

// The forms of a response's strings.
constexpr std::uint32_t kUtf8Strings = 0;
constexpr std::uint32_t kUtf16Strings = 1;

// The header's words: the four counts and the form.
constexpr std::size_t kHeaderWords = 5;

// The bytes of all the own strings.
std::size_t own_bytes_of(const boundary::EncodedResult& result) {
  std::size_t bytes = 0;
  for (const std::string& own : result.own_strings) bytes += own.size();
  return bytes;
}

unsigned char* write_utf8_result(const boundary::EncodedResult& result, std::size_t own_bytes) {
  ResponseWriter response(4 * (kHeaderWords + result.string_ends.size() + result.words.size() +
                               result.own_strings.size()) +
                          result.bytes.size() + own_bytes);
  if (!response.ok()) return nullptr;
  response.number(result.string_ends.size());
  response.number(result.words.size());
  response.number(result.bytes.size());
  response.number(result.own_strings.size());
  response.number(kUtf8Strings);
  for (const std::size_t end : result.string_ends) response.number(end);
  response.words(result.words);
  for (const std::string& own : result.own_strings) response.number(own.size());
  response.bytes(result.bytes);
  for (const std::string& own : result.own_strings) response.bytes(own);
  return response.release();
}

// Every string, own strings included, as UTF-16 units, converted one by
// one (each is whole characters) straight into the response, behind the
// header, which gets each end and length as the conversion finds it.
unsigned char* write_utf16_result(const boundary::EncodedResult& result, std::size_t own_bytes) {
  const std::size_t header_bytes =
      4 * (kHeaderWords + result.string_ends.size() + result.words.size() +
           result.own_strings.size());
  // No character takes more UTF-16 units than UTF-8 bytes.
  ResponseWriter response(header_bytes + 2 * (result.bytes.size() + own_bytes));
  if (!response.ok()) return nullptr;
  auto* const units = reinterpret_cast<char16_t*>(response.release() + header_bytes);
  // The byte count, the third word, once it is known.
  constexpr std::size_t kByteCountOffset = 8;
  response.number(result.string_ends.size());
  response.number(result.words.size());
  response.number(0);
  response.number(result.own_strings.size());
  response.number(kUtf16Strings);
  std::size_t written = 0;
  std::size_t from = 0;
  for (const std::size_t end : result.string_ends) {
    written += boundary::utf8_to_utf16(result.bytes.data() + from, end - from, units + written);
    response.number(2 * written);
    from = end;
  }
  response.number_at_offset(kByteCountOffset, 2 * written);
  response.words(result.words);
  for (const std::string& own : result.own_strings) {
    const std::size_t count = boundary::utf8_to_utf16(own.data(), own.size(), units + written);
    response.number(2 * count);
    written += count;
  }
  return response.release();
}

// A result's strings go as UTF-16 once any holds more than ASCII, which
// the host copies where it would decode UTF-8 in two passes; ASCII it
// reads from the bytes as they are. A result longer than one string of
// pieces may be stays UTF-8: it does not take twice the room, and the host
// decodes it in pieces.
unsigned char* write_result(const boundary::EncodedResult& result) {
  const std::size_t own_bytes = own_bytes_of(result);
  bool ascii = boundary::is_plain(result.bytes);
  for (const std::string& own : result.own_strings) ascii = ascii && boundary::is_plain(own);
  if (ascii || result.bytes.size() + own_bytes > boundary::kStringBytes) {
    return write_utf8_result(result, own_bytes);
  }
  return write_utf16_result(result, own_bytes);
}

unsigned char* write_tokens(std::string_view text, const std::vector<Token>& tokens) {
  ResponseWriter response(4 + 8 * tokens.size());
  if (!response.ok()) return nullptr;
  response.number(tokens.size());
  for (const Token& token : tokens) {
    response.number(static_cast<std::size_t>(token.data() - text.data()));
    response.number(token.size());
  }
  return response.release();
}

// The configuration the last call used; a pointer into `configs`, valid
// until it compiles or finds another.
const boundary::CachedConfig* last_config = nullptr;

// No shape words (a shape holds at least its own length) mean a
// configuration the module has at hand, the one of `id` or else the one of
// the call before: the boundary sends nothing for it, and nothing is hashed
// or compared to find it. nullptr when it is not kept.
const boundary::CachedConfig* config_of(const char* packed, std::size_t packed_bytes,
                                        const std::int32_t* shape, std::size_t shape_words,
                                        std::uint32_t id) {
  if (shape_words == 0) {
    if (id != 0) last_config = configs.find_by_id(id);
    return last_config;
  }
  last_config = configs.find_or_compile({packed, packed_bytes}, {shape, shape_words});
  return last_config;
}

}  // namespace
}  // namespace argline::wasm

extern "C" {

// A block of `size` bytes, or 0 when memory cannot grow.
__attribute__((export_name("argline_alloc"))) void* argline_alloc(std::size_t size) {
  return std::malloc(size == 0 ? 1 : size);
}

// Grows or shrinks a block from argline_alloc, keeping its bytes; 0 when
// memory cannot grow (the old block is then still valid).
__attribute__((export_name("argline_realloc"))) void* argline_realloc(void* block,
                                                                     std::size_t size) {
  return std::realloc(block, size == 0 ? 1 : size);
}

__attribute__((export_name("argline_free"))) void argline_free(void* block) {
  std::free(block);
}

__attribute__((export_name("argline_parse"))) unsigned char* argline_parse(
    const char* text, std::size_t text_bytes, const char* packed, std::size_t packed_bytes,
    const std::int32_t* shape, std::size_t shape_words, std::size_t max_string_bytes,
    std::int32_t keys_use, std::uint32_t config_id) {
  using namespace argline::wasm;
  const argline::boundary::CachedConfig* config =
      config_of(packed, packed_bytes, shape, shape_words, config_id);
  if (config == nullptr && shape_words == 0) return kNotKept;
  if (config == nullptr) return nullptr;
  using argline::boundary::KeysUse;
  const auto use = static_cast<KeysUse>(keys_use);
  argline::boundary::KnownKeys* known = use == KeysUse::kUnused ? nullptr : &known_keys;
  if (use == KeysUse::kForgotten) known_keys.clear();
  const std::string_view view(text, text_bytes);
  argline::run_parser(view, config->compiled, parsed_values);
  argline::boundary::encode_result(std::move(parsed_values), config->names,
                                   max_string_bytes, kept_result,
                                   config->plain && argline::boundary::is_plain(view)
                                       ? argline::boundary::PieceForm::kPlain
                                       : argline::boundary::PieceForm::kUtf8,
                                   view, known);
  kept_result.words[argline::boundary::kConfigIdWord] = static_cast<std::int32_t>(config->id);
  unsigned char* response = write_result(kept_result);
  // The boundary sees no slots of a response it cannot have.
  if (response == nullptr) known_keys.clear();
  release_large_result();
  return response;
}

// Splits the text into tokens with the configuration's quote pairs; the
// rest of the configuration is not used.
__attribute__((export_name("argline_tokenize"))) unsigned char* argline_tokenize(
    const char* text, std::size_t text_bytes, const char* packed, std::size_t packed_bytes,
    const std::int32_t* shape, std::size_t shape_words) {
  using namespace argline::wasm;
  const argline::boundary::CachedConfig* config =
      config_of(packed, packed_bytes, shape, shape_words, 0);
  if (config == nullptr) return nullptr;
  std::vector<argline::QuotePair> pairs;
  for (const std::vector<std::string>& entry : config->compiled.config().quotes) {
    if (argline::forms_quote_pair(entry)) pairs.push_back({entry[0], entry[1]});
  }
  const std::string_view view(text, text_bytes);
  return write_tokens(view, argline::tokenize(view, pairs));
}

}  // extern "C"
