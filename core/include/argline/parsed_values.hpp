// The result of a parse: a map from key text to value text, both owned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace argline {

namespace detail {
class ValueStore;
}  // namespace detail

// Keys are compared by bytes: no case folding, no normalisation. Entries
// come in the order in which their keys were first stored, which for a
// parse is the order in which the keys first appear in the text.
//
// Example:
//   ParsedValues values;
//   assign_value(values, "b", "1");
//   assign_value(values, "a", "2");
//   assign_value(values, "b", "3");
//   // entries: ("b", "1 3"), ("a", "2")
class ParsedValues {
 public:
  using Entry = std::pair<std::string, std::string>;
  using const_iterator = std::vector<Entry>::const_iterator;

  ParsedValues() noexcept;
  ~ParsedValues();
  ParsedValues(const ParsedValues& other);
  ParsedValues& operator=(const ParsedValues& other);
  // A moved-from map is empty and usable.
  ParsedValues(ParsedValues&& other) noexcept;
  ParsedValues& operator=(ParsedValues&& other) noexcept;

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }

  // The entry of `key`, or end(). Allocates nothing.
  const_iterator find(std::string_view key) const noexcept;

  // Hands over every entry, in order, and leaves the map empty.
  std::vector<Entry> release() && noexcept;

  // Where a parse found an entry's key and its value in the text, for an
  // entry whose value was stored once: the first byte of each, or null
  // where it knows none (a joined value, a key or value from elsewhere).
  // For one who holds the text, where it was parsed, and would rather
  // point into it than copy; they say nothing about any other text, and
  // nothing once the text is gone.
  struct Source {
    const char* key = nullptr;
    const char* value = nullptr;
  };

  // The source of each entry, in order; entries beyond its end have none.
  const std::vector<Source>& sources() const noexcept { return sources_; }

  // Hands over the sources, and leaves the map with none.
  std::vector<Source> take_sources() noexcept { return std::move(sources_); }

  // Empties the map, keeping the room its entries and sources took, so that
  // a parse into it (see run_parser) asks for no memory a short line needs.
  void clear() noexcept;

  // Gives the map the room of `entries` and `sources`, as release() and
  // take_sources() handed them over, and empties it: for one who reads a
  // parse's entries that way and parses into the same map again.
  void reuse(std::vector<Entry>&& entries, std::vector<Source>&& sources) noexcept;

  // Takes the room of a string its owner is done with (a long value it has
  // copied out), for parses into this map to grow long values in: a long
  // line then writes its values into memory it touched before, where fresh
  // memory would be faulted in anew on every parse. Rooms of at least
  // kLeastKeptRoomBytes are kept, up to kMostKeptRoomBytes in all; any
  // other is let go at once. A copy of the map carries no rooms; a move
  // does, and clear() and reuse() keep them.
  void keep_room(std::string&& room);
  static constexpr std::size_t kLeastKeptRoomBytes = std::size_t{64} << 10;
  static constexpr std::size_t kMostKeptRoomBytes = std::size_t{16} << 20;

  // The bytes of room kept, at most kMostKeptRoomBytes.
  std::size_t kept_room_bytes() const noexcept;

 private:
  friend class detail::ValueStore;

  std::vector<Entry> entries_;
  std::vector<Source> sources_;
  // How keys are found again; only the library reads it.
  std::vector<std::uint64_t> table_;
  // Rooms for long values, from keep_room(); their bytes mean nothing.
  std::vector<std::string> rooms_;
};

// Appends `value` to the entry of `key`, creating the entry with an empty
// value first if there is none. A non-empty stored value is joined to the new
// one with exactly one space; an empty one with nothing. Copies what it keeps,
// so both views may die after the call.
//
// Example:
//   assign_value(map, "tag", "a");  // tag = "a"
//   assign_value(map, "tag", "");   // tag = "a "
//   assign_value(map, "tag", "b");  // tag = "a  b"
void assign_value(ParsedValues& values, std::string_view key, std::string_view value);

}  // namespace argline
