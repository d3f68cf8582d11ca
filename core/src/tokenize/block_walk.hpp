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

  // Calls `on_token(Token)` for every token of `text`, in text order. Each
  // turn of the one loop finds a token and hands it on from one place, so
  // that a callback inlined here is inlined once.
  template <typename OnToken>
  void operator()(std::string_view text, OnToken&& on_token) const {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t token_start = 0;
    std::size_t from = 0;        // where the block being walked starts
    std::size_t next_block = 0;  // where the next one starts
    std::uint64_t stops = 0;     // the block's stops not yet looked at
    // A quotation found, handed on at the next turn: after the token it
    // ends, if any, has been.
    Token quotation;
    bool has_quotation = false;
    for (;;) {
      Token token;
      if (has_quotation) {
        has_quotation = false;
        token = quotation;
      } else if (stops == 0) {
        from = next_block;
        if (from < size) {
          stops = stops_.in_block_at(data, size, from);
          next_block = from + kBlockSize;
          continue;
        }
        if (token_start >= size) return;
        token = Token(data + token_start, size - token_start);
        token_start = size;
      } else {
        const std::size_t p = from + static_cast<std::size_t>(std::countr_zero(stops));
        stops &= stops - 1;
        const unsigned char byte = static_cast<unsigned char>(data[p]);
        const std::size_t opened = byte == ' ' && !space_opens_
                                       ? PrefixMatcher::npos
                                       : open_matcher_.find(text, p);
        const std::size_t before = token_start;
        if (opened == PrefixMatcher::npos) {
          if (byte != ' ') continue;
          token_start = p + 1;
          if (p == before) continue;
          token = Token(data + before, p - before);
        } else {
          const QuotePair& pair = pairs_[opened];
          token_start = p + pair.open.size();
          const std::size_t close = find_close(text, token_start, pair.close);
          if (close == size) {  // unterminated: the content runs to the end
            stops = 0;
            next_block = size;
          } else {
            // Even when empty: an empty quotation is a token.
            quotation = Token(data + token_start, close - token_start);
            has_quotation = true;
            token_start = close + pair.close.size();
            if (token_start >= next_block) {  // classify again from after the close
              stops = 0;
              next_block = token_start;
            } else {  // the close ends in this block, whose bits after it still hold
              stops &= ~first_bits(token_start - from);
            }
          }
          // The token the quotation ends, if any; the quotation comes at the
          // next turn.
          if (p == before) continue;
          token = Token(data + before, p - before);
        }
      }
      on_token(token);
    }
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
        list.complete = list.bytes.add(static_cast<unsigned char>(pair.open.front())) &&
                        list.complete;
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
