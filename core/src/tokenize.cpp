#include "argline/tokenize.hpp"

#include <array>
#include <optional>

#include "utf8.hpp"

namespace argline {
namespace {

bool starts_with_at(std::string_view text, std::size_t offset,
                    std::string_view delimiter) noexcept {
  return text.substr(offset).starts_with(delimiter);
}

// Which ASCII bytes can begin an opening delimiter. Lets the walk skip plain
// characters with one table lookup instead of testing every pair.
struct OpenStarts {
  std::array<bool, 256> byte{};

  explicit OpenStarts(std::span<const QuotePair> pairs) {
    byte[' '] = true;
    for (const QuotePair& pair : pairs) {
      if (pair.open.empty()) {
        byte.fill(true);
        return;
      }
      byte[static_cast<unsigned char>(pair.open.front())] = true;
    }
  }
};

std::optional<QuotePair> opening_pair_at(std::string_view text,
                                         std::size_t offset,
                                         std::span<const QuotePair> pairs) {
  for (const QuotePair& pair : pairs) {
    if (starts_with_at(text, offset, pair.open)) return pair;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Token> tokenize(std::string_view text,
                            std::span<const QuotePair> pairs) {
  std::vector<Token> tokens;
  const OpenStarts open_starts(pairs);
  std::size_t token_start = 0;
  std::optional<std::string_view> active_close;

  auto token_up_to = [&](std::size_t end) {
    return text.substr(token_start, end - token_start);
  };

  for (std::size_t p = 0; p < text.size();
       p += utf8::char_length(static_cast<unsigned char>(text[p]))) {
    // The walk also visits the later characters of a delimiter it has just
    // matched; those bytes belong to no token, so nothing happens there.
    if (p < token_start) continue;

    if (active_close) {
      if (starts_with_at(text, p, *active_close)) {
        tokens.push_back(token_up_to(p));  // even empty: an empty quotation
        token_start = p + active_close->size();
        active_close.reset();
      }
      continue;
    }

    if (!open_starts.byte[static_cast<unsigned char>(text[p])]) continue;

    if (auto pair = opening_pair_at(text, p, pairs)) {
      if (p > token_start) tokens.push_back(token_up_to(p));
      token_start = p + pair->open.size();
      active_close = pair->close;
    } else if (text[p] == ' ') {
      if (p > token_start) tokens.push_back(token_up_to(p));
      token_start = p + 1;
    }
  }

  if (token_start < text.size()) tokens.push_back(token_up_to(text.size()));
  return tokens;
}

}  // namespace argline
