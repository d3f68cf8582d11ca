// The tokenizer's walk a block at a time: the same tokens as the character
// walk, for a text whose characters all start at lead bytes (see
// utf8::walks_lead_to_lead) and delimiters that are not empty and do not
// start with a continuation byte. Then a delimiter can only match where the
// character walk would test it, and only spaces and the first bytes of
// opening delimiters need looking at: 64 bytes are classified at once and
// the walk goes from one set bit to the next.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "argline/types.hpp"
#include "search/byte_blocks.hpp"
#include "search/bytes.hpp"
#include "search/prefix_matcher.hpp"
#include "search/utf8.hpp"

namespace argline::detail {

class BlockWalk {
 public:
  // `open_matcher` finds the pairs' opening delimiters in list order; both
  // it and `pairs` must outlive the walk.
  BlockWalk(std::span<const QuotePair> pairs, const PrefixMatcher& open_matcher)
      : pairs_(pairs),
        open_matcher_(open_matcher),
        stop_list_(stop_list(pairs)),
        stops_(stop_list_.bytes) {
    fits_ = stop_list_.complete;
    for (const QuotePair& pair : pairs) {
      if (pair.open.empty() || pair.close.empty() ||
          utf8::is_continuation(static_cast<unsigned char>(pair.open.front())) ||
          utf8::is_continuation(static_cast<unsigned char>(pair.close.front()))) {
        fits_ = false;
        return;
      }
      space_opens_ = space_opens_ || pair.open.front() == ' ';
    }
  }

  // Whether the delimiters allow the block walk; the text is checked apart.
  bool fits() const noexcept { return fits_; }

  // Calls `on_token(Token)` for every token of `text`, in text order.
  template <typename OnToken>
  void operator()(std::string_view text, OnToken&& on_token) const {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t token_start = 0;
    std::size_t from = 0;  // where the block being walked starts
    while (from < size) {
      std::uint64_t stops = stops_.in_block_at(data, size, from);
      std::size_t next_block = from + kBlockSize;
      while (stops != 0) {
        const std::size_t p = from + static_cast<std::size_t>(std::countr_zero(stops));
        stops &= stops - 1;
        const unsigned char byte = static_cast<unsigned char>(data[p]);
        const std::size_t opened =
            byte == ' ' && !space_opens_ ? PrefixMatcher::npos : open_matcher_.find(text, p);
        if (opened == PrefixMatcher::npos) {
          if (byte == ' ') {
            if (p > token_start) on_token(Token(data + token_start, p - token_start));
            token_start = p + 1;
          }
          continue;
        }
        if (p > token_start) on_token(Token(data + token_start, p - token_start));
        const QuotePair& pair = pairs_[opened];
        token_start = p + pair.open.size();
        const std::size_t close = find_close(text, token_start, pair.close);
        if (close == size) {  // unterminated: the content runs to the end
          next_block = size;
          break;
        }
        // Even when empty: an empty quotation is a token.
        on_token(Token(data + token_start, close - token_start));
        token_start = close + pair.close.size();
        if (token_start >= next_block) {  // classify again from after the close
          next_block = token_start;
          break;
        }
        // The close ends in this block, whose bits after it still hold.
        stops &= ~first_bits(token_start - from);
      }
      from = next_block;
    }
    if (token_start < size) on_token(Token(data + token_start, size - token_start));
  }

 private:
  // The space and the first byte of every `open`, and whether they all fit.
  struct StopList {
    ByteList bytes;
    bool complete = true;
  };

  static StopList stop_list(std::span<const QuotePair> pairs) noexcept {
    StopList list;
    list.complete = list.bytes.add(' ');
    for (const QuotePair& pair : pairs) {
      if (!pair.open.empty()) {
        list.complete =
            list.bytes.add(static_cast<unsigned char>(pair.open.front())) && list.complete;
      }
    }
    return list;
  }

  // The first offset at or after `from` where `text` holds `close`, or
  // text.size().
  static std::size_t find_close(std::string_view text, std::size_t from,
                                std::string_view close) noexcept {
    const char* const data = text.data();
    while (from < text.size()) {
      const void* hit = std::memchr(data + from, close.front(), text.size() - from);
      if (hit == nullptr) break;
      from = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      if (holds_at(text, from, close)) return from;
      ++from;
    }
    return text.size();
  }

  std::span<const QuotePair> pairs_;
  const PrefixMatcher& open_matcher_;
  StopList stop_list_;
  ByteFinder stops_;
  bool fits_ = false;
  bool space_opens_ = false;
};

}  // namespace argline::detail
