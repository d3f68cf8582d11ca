// The C interface of the WebAssembly module, for the JavaScript boundary in
// this folder (boundary.mjs). JavaScript reads and checks the configuration,
// writes the text and the configuration into one request buffer, and reads
// the result back from a response buffer; both live in the module's memory.
//
// Request, every number a little-endian u32, every text its byte length and
// then its bytes:
//   text
//   option count, then each option name
//   prefix count, then each prefix
//   separator count, then each separator
//   quotes entry count, then for each entry its text count and its texts
// Response of argline_parse: entry count, then for each entry, in the order
// the map holds them (first appearance in the text), key length, value
// length, key bytes, value bytes.
// Response of argline_tokenize: token count, then each token's byte offset
// in the text and its byte length.
//
// Example (JavaScript):
//   const request = exports.argline_alloc(size);  // ...fill it...
//   const response = exports.argline_parse(request, size);
//   // ...read it..., then exports.argline_free(response)

#include <argline.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace argline::wasm {
namespace {

// Reads the request front to back; any read past its end makes it invalid.
class RequestReader {
 public:
  RequestReader(const unsigned char* data, std::size_t size) : at_(data), end_(data + size) {}

  std::optional<std::uint32_t> number() {
    if (end_ - at_ < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{*at_++} << shift;
    return value;
  }

  std::optional<std::string> text() {
    const auto length = number();
    if (!length || static_cast<std::size_t>(end_ - at_) < *length) return std::nullopt;
    std::string bytes(reinterpret_cast<const char*>(at_), *length);
    at_ += *length;
    return bytes;
  }

  std::optional<std::vector<std::string>> texts() {
    const auto count = number();
    if (!count) return std::nullopt;
    std::vector<std::string> list;
    for (std::uint32_t i = 0; i < *count; ++i) {
      auto item = text();
      if (!item) return std::nullopt;
      list.push_back(std::move(*item));
    }
    return list;
  }

 private:
  const unsigned char* at_;
  const unsigned char* end_;
};

struct Request {
  std::string text;
  ParserConfig config;
};

std::optional<Request> read_request(const unsigned char* data, std::size_t size) {
  RequestReader reader(data, size);
  Request request;
  auto text = reader.text();
  auto names = text ? reader.texts() : std::nullopt;
  auto prefixes = names ? reader.texts() : std::nullopt;
  auto separators = prefixes ? reader.texts() : std::nullopt;
  auto quote_count = separators ? reader.number() : std::nullopt;
  if (!quote_count) return std::nullopt;
  for (std::uint32_t i = 0; i < *quote_count; ++i) {
    auto entry = reader.texts();
    if (!entry) return std::nullopt;
    request.config.quotes.push_back(std::move(*entry));
  }
  request.text = std::move(*text);
  for (std::string& name : *names) request.config.options.push_back({std::move(name)});
  request.config.prefixes = std::move(*prefixes);
  request.config.separators = std::move(*separators);
  return request;
}

// Writes a response into one block of malloc'd memory, which the caller
// frees with argline_free.
class ResponseWriter {
 public:
  explicit ResponseWriter(std::size_t size)
      : start_(static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size))), at_(start_) {}

  bool ok() const { return start_ != nullptr; }
  unsigned char* release() { return start_; }

  void number(std::size_t value) {
    const auto word = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) *at_++ = static_cast<unsigned char>(word >> shift);
  }
  void bytes(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }

 private:
  unsigned char* start_;
  unsigned char* at_;
};

unsigned char* write_values(ParsedValues values) {
  std::size_t size = 4;
  for (const ParsedValues::Entry& entry : values) {
    size += 8 + entry.first.size() + entry.second.size();
  }
  ResponseWriter response(size);
  if (!response.ok()) return nullptr;
  response.number(values.size());
  for (const ParsedValues::Entry& entry : std::move(values).release()) {
    response.number(entry.first.size());
    response.number(entry.second.size());
    response.bytes(entry.first);
    response.bytes(entry.second);
  }
  return response.release();
}

unsigned char* write_tokens(const std::string& text, const std::vector<Token>& tokens) {
  ResponseWriter response(4 + 8 * tokens.size());
  if (!response.ok()) return nullptr;
  response.number(tokens.size());
  for (const Token& token : tokens) {
    response.number(static_cast<std::size_t>(token.data() - text.data()));
    response.number(token.size());
  }
  return response.release();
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

// Parses a request; returns the response, or 0 when the request is invalid or
// memory cannot grow for the response.
__attribute__((export_name("argline_parse"))) unsigned char* argline_parse(
    const unsigned char* request, std::size_t size) {
  using namespace argline::wasm;
  auto read = read_request(request, size);
  if (!read) return nullptr;
  return write_values(argline::run_parser(std::move(read->text), std::move(read->config)));
}

// Splits the text of a request into tokens with its quote pairs; the rest of
// the configuration is not used.
__attribute__((export_name("argline_tokenize"))) unsigned char* argline_tokenize(
    const unsigned char* request, std::size_t size) {
  using namespace argline::wasm;
  auto read = read_request(request, size);
  if (!read) return nullptr;
  std::vector<argline::QuotePair> pairs;
  for (const std::vector<std::string>& entry : read->config.quotes) {
    if (entry.size() == 2) pairs.push_back({entry[0], entry[1]});
  }
  return write_tokens(read->text, argline::tokenize(read->text, pairs));
}

}  // extern "C"
