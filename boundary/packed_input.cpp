#include "packed_input.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace argline::boundary {
namespace {

// Walks the packed bytes and the shape words together; any step past the
// end of either makes the whole input invalid.
class PackedReader {
 public:
  PackedReader(std::string_view packed, std::span<const std::int32_t> words)
      : packed_(packed), words_(words) {}

  std::optional<std::size_t> count() {
    if (word_ == words_.size() || words_[word_] < 0) return std::nullopt;
    return static_cast<std::size_t>(words_[word_++]);
  }

  // The next text, whose length the next word gives in UTF-16 code units:
  // one for a character of up to three UTF-8 bytes (a lone surrogate among
  // them, which has become U+FFFD), two for one of four.
  std::optional<std::string> text() {
    const auto units = count();
    if (!units) return std::nullopt;
    std::size_t end = at_;
    for (std::size_t left = *units; left > 0;) {
      if (end >= packed_.size()) return std::nullopt;
      const auto lead = static_cast<unsigned char>(packed_[end]);
      const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const std::size_t taken = size == 4 ? 2 : 1;
      if (taken > left) return std::nullopt;
      left -= taken;
      end += size;
    }
    if (end >= packed_.size() || packed_[end] != '\0') return std::nullopt;
    std::string text(packed_.substr(at_, end - at_));
    at_ = end + 1;
    return text;
  }

  bool at_end() const { return at_ == packed_.size() && word_ == words_.size(); }

 private:
  std::string_view packed_;
  std::span<const std::int32_t> words_;
  std::size_t at_ = 0;
  std::size_t word_ = 0;
};

template <typename Element, typename ReadElement>
bool read_list(PackedReader& reader, std::vector<Element>& list, ReadElement&& read_element) {
  const auto count = reader.count();
  if (!count) return false;
  // The count comes from the reader, which has read that many texts; it
  // only hints at how much room to take.
  list.reserve(std::min<std::size_t>(*count, 1024));
  for (std::size_t i = 0; i < *count; ++i) {
    if (!read_element(list.emplace_back())) return false;
  }
  return true;
}

}  // namespace

std::optional<ParserConfig> unpack_config(std::string_view packed,
                                          std::span<const std::int32_t> shape) {
  if (shape.empty() || shape[0] < 1 || static_cast<std::size_t>(shape[0]) > shape.size()) {
    return std::nullopt;
  }
  PackedReader reader(packed, shape.subspan(1, static_cast<std::size_t>(shape[0]) - 1));
  ParserConfig config;
  auto text_into = [&](std::string& text) {
    auto read = reader.text();
    if (!read) return false;
    text = std::move(*read);
    return true;
  };
  auto name_into = [&](OptionConfig& option) { return text_into(option.name); };
  auto list_into = [&](std::vector<std::string>& list) {
    return read_list(reader, list, text_into);
  };
  if (!read_list(reader, config.options, name_into) ||
      !read_list(reader, config.prefixes, text_into) ||
      !read_list(reader, config.separators, text_into) ||
      !read_list(reader, config.quotes, list_into) || !reader.at_end()) {
    return std::nullopt;
  }
  return config;
}

}  // namespace argline::boundary
