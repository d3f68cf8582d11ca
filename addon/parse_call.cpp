#include "parse_call.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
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

namespace argline::addon {
namespace {

Result<std::span<std::int32_t>> int32_words(napi_env env, napi_value value) {
  napi_typedarray_type type = napi_int8_array;
  std::size_t length = 0;
  void* data = nullptr;
  const napi_status status =
      napi_get_typedarray_info(env, value, &type, &length, &data, nullptr, nullptr);
  if (status != napi_ok || type != napi_int32_array) {
    return CallError(status == napi_ok ? napi_invalid_arg : status,
                     "Expected the words of a call as an Int32Array");
  }
  return std::span<std::int32_t>(static_cast<std::int32_t*>(data), length);
}

Result<napi_value> make_string(napi_env env, std::string_view bytes) {
  return napi_call<napi_value>(
      [&](napi_value* out) {
        return napi_create_string_utf8(env, bytes.data(), bytes.size(), out);
      },
      "Failed to convert the value text into a JavaScript string");
}

Result<napi_value> make_words(napi_env env, const std::vector<std::int32_t>& words) {
  napi_value buffer = nullptr;
  void* data = nullptr;
  napi_status status =
      napi_create_arraybuffer(env, words.size() * sizeof(std::int32_t), &data, &buffer);
  napi_value array = nullptr;
  if (status == napi_ok) {
    std::copy(words.begin(), words.end(), static_cast<std::int32_t*>(data));
    status = napi_create_typedarray(env, napi_int32_array, words.size(), buffer, 0, &array);
  }
  if (status != napi_ok) return CallError(status, "Failed to make the words of the result");
  return array;
}

// A JavaScript array of the strings made of `count` pieces, `piece(i)` each.
template <typename Piece>
Result<napi_value> make_string_list(napi_env env, std::size_t count, Piece&& piece) {
  napi_value list = nullptr;
  napi_status status = napi_create_array_with_length(env, count, &list);
  for (std::size_t i = 0; status == napi_ok && i < count; ++i) {
    auto string = make_string(env, piece(i));
    if (!string.ok()) return string;
    status = napi_set_element(env, list, static_cast<std::uint32_t>(i), string.value());
  }
  if (status != napi_ok) return CallError(status, "Failed to make the strings of the result");
  return list;
}

// The result as the script takes it: its one string when it is one and its
// words fit the caller's, else [words, strings, owns].
Result<napi_value> result_value(napi_env env, const boundary::EncodedResult& result,
                                napi_value words_value, std::span<std::int32_t> words) {
  const std::string_view bytes = result.bytes;
  const bool words_fit = result.words.size() <= words.size();
  if (words_fit) std::copy(result.words.begin(), result.words.end(), words.begin());
  if (result.string_ends.size() == 1 && result.own_strings.empty() && words_fit) {
    return make_string(env, bytes);
  }
  const auto& ends = result.string_ends;
  auto strings = make_string_list(env, ends.size(), [&](std::size_t i) {
    const std::size_t start = i == 0 ? 0 : ends[i - 1];
    return bytes.substr(start, ends[i] - start);
  });
  if (!strings.ok()) return strings;
  auto owns = make_string_list(env, result.own_strings.size(), [&](std::size_t i) {
    return std::string_view(result.own_strings[i]);
  });
  if (!owns.ok()) return owns;
  if (!words_fit) {
    auto made = make_words(env, result.words);
    if (!made.ok()) return made;
    words_value = made.value();
  }
  napi_value parts = nullptr;
  napi_status status = napi_create_array_with_length(env, 3, &parts);
  if (status == napi_ok) status = napi_set_element(env, parts, 0, words_value);
  if (status == napi_ok) status = napi_set_element(env, parts, 1, strings.value());
  if (status == napi_ok) status = napi_set_element(env, parts, 2, owns.value());
  if (status != napi_ok) return CallError(status, "Failed to make the strings of the result");
  return parts;
}

Result<napi_value> run_parse(napi_env env, napi_callback_info info) {
  std::size_t argc = 3;
  std::array<napi_value, 3> argv{};
  void* data = nullptr;
  const napi_status status = napi_get_cb_info(env, info, &argc, argv.data(), nullptr, &data);
  if (status != napi_ok) return CallError(status, "Failed to initialize napi function call.");
  auto* environment = static_cast<Environment*>(data);

  // The script has checked that both are strings.
  auto text = read_string(env, argv[0], environment->text);
  if (!text.ok()) return std::move(text.error());
  auto packed = read_string(env, argv[1], environment->packed);
  if (!packed.ok()) return std::move(packed.error());
  // A long text's room is not kept beyond its bound.
  struct Trim {
    KeptBuffer& buffer;
    ~Trim() { buffer.trim(); }
  } trim_text{environment->text}, trim_packed{environment->packed};
  // The words hold the shape, in use as far as their first says.
  auto words = int32_words(env, argv[2]);
  if (!words.ok()) return std::move(words.error());
  const std::span<std::int32_t> all = words.value();
  const std::size_t used =
      all.empty() || all[0] < 0 ? 0 : std::min(all.size(), static_cast<std::size_t>(all[0]));

  const boundary::CachedConfig* config =
      environment->configs.find_or_compile(packed.value(), all.first(used));
  if (config == nullptr) {
    return CallError(napi_invalid_arg, "The packed configuration does not match its shape");
  }
  boundary::EncodedResult& result = environment->result;
  boundary::encode_result(run_parser(text.value(), config->compiled), config->names,
                          environment->max_string_bytes, result,
                          config->plain && boundary::is_plain(text.value()));
  auto value = result_value(env, result, argv[2], all);
  if (result.bytes.capacity() > KeptBuffer::kMostKeptBytes || !result.own_strings.empty()) {
    result = {};
  }
  return value;
}

Result<napi_value> boolean_check(napi_env env, napi_callback_info info,
                                 napi_status (*check)(napi_env, napi_value, bool*)) {
  std::size_t argc = 1;
  napi_value value = nullptr;
  napi_status status = napi_get_cb_info(env, info, &argc, &value, nullptr, nullptr);
  bool answer = false;
  if (status == napi_ok) status = check(env, value, &answer);
  napi_value result = nullptr;
  if (status == napi_ok) status = napi_get_boolean(env, answer, &result);
  if (status != napi_ok) return CallError(status, "Failed to check the type of a value");
  return result;
}

}  // namespace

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
