#include "parse_call.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "argline/compiled_config.hpp"
#include "argline/run_parser.hpp"
#include "encoded_result.hpp"
#include "environment.hpp"
#include "read_string.hpp"
#include "report_error.hpp"
#include "result.hpp"
#include "utf8_to_utf16.hpp"

namespace argline::addon {
namespace {

constexpr const char* kWordsExpected = "Expected the words of a call as an Int32Array";
constexpr const char* kFailedStrings = "Failed to make the strings of the result";

// The span is a view of the array's own memory, not a copy: writes through it are seen by the
// script, and it is valid only while the array's buffer lives. `length` counts elements, not
// bytes. Any other typed array is refused even if its bytes would fit.
Result<std::span<std::int32_t>> int32_words(napi_env env, napi_value value) {
  napi_typedarray_type type = napi_int8_array;
  std::size_t length = 0;
  void* data = nullptr;
  auto got = checked(
      napi_get_typedarray_info(env, value, &type, &length, &data, nullptr, nullptr),
      kWordsExpected);
  if (!got.ok()) return std::move(got.error());
  if (type != napi_int32_array) return CallError(napi_invalid_arg, kWordsExpected);
  return std::span<std::int32_t>(static_cast<std::int32_t*>(data), length);
}

// A string of UTF-8 bytes longer than this is decoded by the host: its
// UTF-16 would not fit the room kept from call to call, and would take as
// much memory again as the string it makes.
constexpr std::size_t kMostConvertedBytes = KeptBuffer::kMostKeptBytes / sizeof(char16_t);

// A string of Latin-1 bytes, which the host copies as they are, or of valid
// UTF-8 bytes, which are turned into UTF-16 in `wide` for the host to copy
// in turn: the host's own decoding of UTF-8 takes two passes over the bytes
// (one to measure, one to write), about twice the time of this one. The
// host refuses to decode more bytes than its longest string, `host_bytes`,
// though their code units may fit (a key can be that long): those are
// turned into UTF-16 here whatever their size.
Result<napi_value> make_string(napi_env env, std::string_view bytes, bool latin1,
                               KeptBuffer& wide, std::size_t host_bytes) {
  constexpr const char* kFailed = "Failed to convert the value text into a JavaScript string";
  if (latin1 || (bytes.size() > kMostConvertedBytes && bytes.size() <= host_bytes)) {
    return napi_call<napi_value>(
        [&](napi_value* out) {
          return latin1 ? napi_create_string_latin1(env, bytes.data(), bytes.size(), out)
                        : napi_create_string_utf8(env, bytes.data(), bytes.size(), out);
        },
        kFailed);
  }
  // No character takes more units than bytes.
  wide.reserve(sizeof(char16_t) * bytes.size());
  auto* units = reinterpret_cast<char16_t*>(wide.data());
  const std::size_t count = boundary::utf8_to_utf16(bytes.data(), bytes.size(), units);
  return napi_call<napi_value>(
      [&](napi_value* out) {
        // As many units as bytes: ASCII, which the host takes as it is.
        return count == bytes.size()
                   ? napi_create_string_latin1(env, bytes.data(), bytes.size(), out)
                   : napi_create_string_utf16(env, units, count, out);
      },
      kFailed);
}

// Used when the caller's array is too short. The buffer is sized in bytes and the view over it in
// elements: 10 words need 40 bytes and give an Int32Array of length 10.
Result<napi_value> make_words(napi_env env, const std::vector<std::int32_t>& words) {
  constexpr const char* kFailed = "Failed to make the words of the result";
  void* data = nullptr;
  auto buffer = napi_call<napi_value>(
      [&](napi_value* out) {
        return napi_create_arraybuffer(env, words.size() * sizeof(std::int32_t), &data, out);
      },
      kFailed);
  if (!buffer.ok()) return buffer;
  std::copy(words.begin(), words.end(), static_cast<std::int32_t*>(data));
  return napi_call<napi_value>(
      [&](napi_value* out) {
        return napi_create_typedarray(env, napi_int32_array, words.size(), buffer.value(), 0,
                                      out);
      },
      kFailed);
}

// An array of `values`, each an own element defined in place rather than
// set: a setter or accessor a caller put on Array.prototype or
// Object.prototype at an index never meets them.
Result<napi_value> make_list(napi_env env, std::span<const napi_value> values) {
  auto list = napi_call<napi_value>([&](napi_value* out) { return napi_create_array(env, out); },
                                    kFailedStrings);
  // An empty list needs no elements defined, so the new array is returned as it is.
  if (!list.ok() || values.empty()) return list;
  // The descriptors point into these strings, so the vector gets its full size at once and must
  // outlive napi_define_properties. Growing it inside the loop could move the strings and leave
  // earlier descriptors pointing at freed memory.
  std::vector<std::string> names(values.size());
  std::vector<napi_property_descriptor> elements(values.size());
  // With these three flags an element behaves like one made by ordinary assignment; the default
  // attributes would make it read-only, hidden from enumeration and impossible to delete.
  constexpr auto kElement =
      static_cast<napi_property_attributes>(napi_writable | napi_enumerable | napi_configurable);
  for (std::size_t i = 0; i < values.size(); ++i) {
    names[i] = std::to_string(i);
    elements[i] = {names[i].c_str(), nullptr, nullptr, nullptr, nullptr, values[i], kElement,
                   nullptr};
  }
  auto defined = checked(
      napi_define_properties(env, list.value(), elements.size(), elements.data()),
      kFailedStrings);
  if (!defined.ok()) return std::move(defined.error());
  return list;
}

// A JavaScript array of the strings made of `count` pieces, `piece(i)` each.
template <typename Piece>
Result<napi_value> make_string_list(napi_env env, std::size_t count, Piece&& piece, bool latin1,
                                    KeptBuffer& wide, std::size_t host_bytes) {
  std::vector<napi_value> strings(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto string = make_string(env, piece(i), latin1, wide, host_bytes);
    if (!string.ok()) return string;
    strings[i] = string.value();
  }
  return make_list(env, strings);
}

// The words a call was given: its third argument, or else the shared ones
// (whose value is looked up only when the result needs it).
struct CallWords {
  // Null when the call uses the shared words; `shared` is null when the call brought its own.
  napi_value value = nullptr;
  napi_ref shared = nullptr;
  std::span<std::int32_t> words;
};

Result<napi_value> words_value(napi_env env, const CallWords& given) {
  if (given.value != nullptr) return given.value;
  return napi_call<napi_value>(
      [&](napi_value* out) { return napi_get_reference_value(env, given.shared, out); },
      kWordsExpected);
}

// The result as the script takes it: its one string when it is one and its
// words fit the caller's, else [words, strings, owns].
Result<napi_value> result_value(napi_env env, const boundary::EncodedResult& result,
                                const CallWords& given, KeptBuffer& wide,
                                std::size_t host_bytes) {
  const std::span<std::int32_t> words = given.words;
  const std::string_view bytes = result.bytes;
  const bool words_fit = result.words.size() <= words.size();
  if (words_fit) std::copy(result.words.begin(), result.words.end(), words.begin());
  if (result.string_ends.size() == 1 && result.own_strings.empty() && words_fit) {
    return make_string(env, bytes, result.latin1, wide, host_bytes);
  }
  const auto& ends = result.string_ends;
  auto strings = make_string_list(env, ends.size(), [&](std::size_t i) {
    const std::size_t start = i == 0 ? 0 : ends[i - 1];
    return bytes.substr(start, ends[i] - start);
  }, result.latin1, wide, host_bytes);
  if (!strings.ok()) return strings;
  auto owns = make_string_list(env, result.own_strings.size(), [&](std::size_t i) {
    return std::string_view(result.own_strings[i]);
  }, result.latin1, wide, host_bytes);
  if (!owns.ok()) return owns;
  auto made = words_fit ? words_value(env, given) : make_words(env, result.words);
  if (!made.ok()) return made;
  const std::array<napi_value, 3> parts{made.value(), strings.value(), owns.value()};
  return make_list(env, parts);
}

Result<napi_value> run_parse(napi_env env, napi_callback_info info) {
  std::size_t argc = 3;
  std::array<napi_value, 3> argv{};
  void* data = nullptr;
  auto got = checked(napi_get_cb_info(env, info, &argc, argv.data(), nullptr, &data),
                     "Failed to initialize napi function call.");
  if (!got.ok()) return std::move(got.error());
  auto* environment = static_cast<Environment*>(data);

  // The script has checked that both are strings.
  std::optional<char16_t> seen;
  auto text = read_string(env, argv[0], environment->text, environment->units,
                          environment->long_text_ascii, &seen);
  if (!text.ok()) return std::move(text.error());
  auto packed = read_string(env, argv[1], environment->packed, environment->units,
                            environment->long_packed_ascii);
  if (!packed.ok()) return std::move(packed.error());
  // A long text's room is not kept beyond its bound.
  struct Trim {
    KeptBuffer& buffer;
    ~Trim() { buffer.trim(); }
  } trim_text{environment->text}, trim_packed{environment->packed},
      trim_units{environment->units}, trim_wide{environment->wide};
  // The words hold how the known keys are used, then the shape, in use as
  // far as its first word says. A call with no third argument uses the
  // shared ones.
  CallWords given{nullptr, environment->words_ref, environment->words};
  if (argc >= 3) {
    auto words = int32_words(env, argv[2]);
    if (!words.ok()) return std::move(words.error());
    given = {argv[2], nullptr, words.value()};
  }
  const std::span<std::int32_t> all = given.words;
  if (all.size() < 2) return CallError(napi_invalid_arg, kWordsExpected);
  const auto keys_use = static_cast<boundary::KeysUse>(all[0]);
  const std::span<const std::int32_t> shape = all.subspan(1);
  const boundary::CachedConfig* config = nullptr;
  if (shape[0] == kSameConfiguration) {
    config = environment->last_config;
  } else if (shape[0] == kKeptConfiguration && shape.size() >= 2) {
    config = environment->configs.find_by_id(static_cast<std::uint32_t>(shape[1]));
    environment->last_config = config;
    if (config == nullptr) {
      return napi_call<napi_value>([&](napi_value* out) { return napi_get_null(env, out); },
                                   "Failed to make the result");
    }
  } else {
    const std::size_t used =
        shape[0] < 0 ? 0 : std::min(shape.size(), static_cast<std::size_t>(shape[0]));
    config = environment->configs.find_or_compile(packed.value(), shape.first(used));
    environment->last_config = config;
  }
  if (config == nullptr) {
    return CallError(napi_invalid_arg, "The packed configuration does not match its shape");
  }
  boundary::KnownKeys* known = nullptr;
  if (keys_use != boundary::KeysUse::kUnused) {
    known = &environment->known_keys;
    if (keys_use == boundary::KeysUse::kForgotten) known->clear();
  }
  boundary::EncodedResult& result = environment->result;
  run_parser(text.value(), config->compiled, environment->values);
  boundary::encode_result(std::move(environment->values), config->names,
                          environment->max_string_bytes, result,
                          config->form_for(text.value(), seen), text.value(), known);
  result.words[boundary::kConfigIdWord] = static_cast<std::int32_t>(config->id);
  auto value =
      result_value(env, result, given, environment->wide, environment->max_string_bytes);
  // Slots the script will not see are forgotten here too.
  if (!value.ok() && known != nullptr) known->clear();
  // The long values' rooms go back to the map, for the next long line to
  // grow its values in.
  for (std::string& own : result.own_strings) environment->values.keep_room(std::move(own));
  if (result.bytes.capacity() > KeptBuffer::kMostKeptBytes || !result.own_strings.empty()) {
    result = {};
  }
  return value;
}

// Called without an argument, `value` is undefined and the answer is false.
Result<napi_value> boolean_check(napi_env env, napi_callback_info info,
                                 napi_status (*check)(napi_env, napi_value, bool*)) {
  constexpr const char* kFailed = "Failed to check the type of a value";
  std::size_t argc = 1;
  napi_value value = nullptr;
  auto got = checked(napi_get_cb_info(env, info, &argc, &value, nullptr, nullptr), kFailed);
  if (!got.ok()) return std::move(got.error());
  auto answer = napi_call<bool>([&](bool* out) { return check(env, value, out); }, kFailed);
  if (!answer.ok()) return std::move(answer.error());
  return napi_call<napi_value>(
      [&](napi_value* out) { return napi_get_boolean(env, answer.value(), out); }, kFailed);
}

// Makes `words` (an Int32Array) the shared words of the calls to come, in
// place of any before.
Result<napi_value> use_words(napi_env env, napi_callback_info info) {
  std::size_t argc = 1;
  napi_value value = nullptr;
  void* data = nullptr;
  auto got = checked(napi_get_cb_info(env, info, &argc, &value, nullptr, &data),
                     "Failed to initialize napi function call.");
  if (!got.ok()) return std::move(got.error());
  auto* environment = static_cast<Environment*>(data);
  auto words = int32_words(env, value);
  if (!words.ok()) return std::move(words.error());
  // A count of 1 makes the reference strong, so the array cannot be collected. It is made before
  // the old one is deleted: if it fails, the former words and their reference remain in use
  // together.
  auto held = napi_call<napi_ref>(
      [&](napi_ref* out) { return napi_create_reference(env, value, 1, out); }, kWordsExpected);
  if (!held.ok()) return std::move(held.error());
  if (environment->words_ref != nullptr) napi_delete_reference(env, environment->words_ref);
  environment->words_ref = held.value();
  // Changes together with the reference, as the span points into the memory which that reference
  // keeps alive.
  environment->words = words.value();
  return napi_call<napi_value>([&](napi_value* out) { return napi_get_undefined(env, out); },
                               kWordsExpected);
}

}  // namespace

napi_value use_words_entry(napi_env env, napi_callback_info info) {
  return returning_or_throwing(env, [&] { return use_words(env, info); });
}

napi_value parse_entry(napi_env env, napi_callback_info info) {
  return returning_or_throwing(env, [&] { return run_parse(env, info); });
}

napi_value is_array_entry(napi_env env, napi_callback_info info) {
  return returning_or_throwing(env, [&] { return boolean_check(env, info, napi_is_array); });
}

napi_value is_error_entry(napi_env env, napi_callback_info info) {
  return returning_or_throwing(env, [&] { return boolean_check(env, info, napi_is_error); });
}

}  // namespace argline::addon
