// The tokenizer's walk a character at a time, which serves every text and
// every list of quote pairs.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "argline/types.hpp"
#include "search/byte_scan.hpp"
#include "search/bytes.hpp"
#include "search/prefix_matcher.hpp"
#include "search/utf8.hpp"

namespace argline::detail {

// Which bytes can begin an opening delimiter, or separate. Lets the walk pass
// plain characters with one table lookup instead of testing every pair, and
// pass runs of them sixteen bytes at a time when few bytes matter.
class StopBytes {
 public:
  explicit StopBytes(std::span<const QuotePair> pairs) {
    stops_[' '] = true;
    scannable_ = scan_set_.add(' ');
    for (const QuotePair& pair : pairs) {
      if (pair.open.empty()) {
        stops_.fill(true);
        scannable_ = false;
        space_opens_ = true;
        return;
      }
      const auto first = static_cast<unsigned char>(pair.open.front());
      stops_[first] = true;
      scannable_ = scannable_ && scan_set_.add(first);
      space_opens_ = space_opens_ || first == ' ';
    }
  }

  bool operator[](unsigned char byte) const noexcept { return stops_[byte]; }

  // Whether some `open` may match where the text has a space; when none can,
  // a space only separates and the pairs need not be tested there.
  bool space_may_open() const noexcept { return space_opens_; }

  // The next offset, from `from` on, where the walk has anything to test.
  std::size_t next_candidate(std::string_view text, std::size_t from) const noexcept {
    return scannable_ ? scan_set_.find_in(text, from) : from;
  }

 private:
  std::array<bool, 256> stops_{};
  ByteSet scan_set_;
  bool scannable_ = false;
  bool space_opens_ = false;
};

// Where the closing delimiter of the quote being walked may start.
class CloseCandidates {
 public:
  explicit CloseCandidates(std::string_view close) noexcept
      : scannable_(!close.empty() &&
                   first_byte_.add(static_cast<unsigned char>(close.front()))) {}

  // The next offset, from `from` on, where the close may match.
  std::size_t next(std::string_view text, std::size_t from) const noexcept {
    return scannable_ ? first_byte_.find_in(text, from) : from;
  }

 private:
  ByteSet first_byte_;
  bool scannable_;
};

// The walk as tokenize() describes it, built once for a list of pairs.
class CharacterWalk {
 public:
  // `open_matcher` finds the pairs' opening delimiters in list order: the
  // first pair whose `open` the text holds at an offset wins, not the
  // longest. Both it and `pairs` must outlive the walk.
  CharacterWalk(std::span<const QuotePair> pairs, const PrefixMatcher& open_matcher)
      : pairs_(pairs), open_matcher_(open_matcher), stops_(pairs) {}

  // Calls `on_token(Token)` for every token of `text`, in text order.
  template <typename OnToken>
  void operator()(std::string_view text, OnToken&& on_token) const {
    const std::size_t size = text.size();
    std::size_t token_start = 0;
    std::size_t p = 0;

    auto byte_at = [&](std::size_t offset) {
      return static_cast<unsigned char>(text[offset]);
    };
    auto emit_up_to = [&](std::size_t end) {
      on_token(Token(text.data() + token_start, end - token_start));
    };
    // After a rule matched at p, the walk goes on by one character. It still
    // visits the later characters of a delimiter just matched; they belong to
    // no token and nothing happens there, so they are passed here.
    auto step_past_match = [&] {
      p += utf8::char_length(byte_at(p));
      while (p < token_start) p += utf8::char_length(byte_at(p));
    };

    while (p < size) {
      p = stops_.next_candidate(text, p);
      if (p >= size) break;
      const unsigned char byte = byte_at(p);
      if (!stops_[byte]) {
        p += utf8::char_length(byte);
        continue;
      }
      const std::size_t opened = byte == ' ' && !stops_.space_may_open()
                                     ? PrefixMatcher::npos
                                     : open_matcher_.find(text, p);
      const QuotePair* pair = opened == PrefixMatcher::npos ? nullptr : &pairs_[opened];
      if (pair == nullptr) {  // no open here: only a space does anything
        if (byte == ' ') {
          if (p > token_start) emit_up_to(p);
          token_start = p + 1;
        }
        p += utf8::char_length(byte);
        continue;
      }

      if (p > token_start) emit_up_to(p);
      token_start = p + pair->open.size();
      step_past_match();

      // Inside the quote only its own closing delimiter counts.
      // Set up here, not kept per pair in the walk: a few instructions a
      // quotation, where keeping one per pair costs a parse with a
      // configuration as given a few hundred, quotations or not.
      const std::string_view close = pair->close;
      const CloseCandidates close_candidates(close);
      for (;;) {
        p = close_candidates.next(text, p);
        if (p >= size || holds_at(text, p, close)) break;
        p += utf8::char_length(byte_at(p));
      }
      if (p >= size) break;  // unterminated: the content runs to the end
      emit_up_to(p);         // even when empty: an empty quotation is a token
      token_start = p + close.size();
      step_past_match();
    }

    if (token_start < size) emit_up_to(size);
  }

 private:
  std::span<const QuotePair> pairs_;
  const PrefixMatcher& open_matcher_;
  StopBytes stops_;
};

}  // namespace argline::detail
