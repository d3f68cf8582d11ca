#include "read_config.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "read_text.hpp"

namespace argline::addon {
namespace {

// Every reader below fills a value in place and gives the failure, if any:
// the texts go straight into the lists they belong to, with no copy on the
// way.
using Failure = std::optional<CallError>;

std::string backquoted(std::string_view head, std::string_view name) {
  std::string text(head);
  text.append(" `").append(name).append("`");
  return text;
}

CallError missing_field(const char* name) {
  return CallError(napi_invalid_arg, backquoted("Missing field", name));
}

// `object[name]`, undefined included. `key` is `name` as a JavaScript
// string, or null to read by name.
Result<napi_value> read_property(napi_env env, napi_value object, const char* name,
                                 napi_value key) {
  return napi_call<napi_value>(
      [&](napi_value* out) {
        return key != nullptr ? napi_get_property(env, object, key, out)
                              : napi_get_named_property(env, object, name, out);
      },
      [&] { return backquoted("Failed to get property with field", name); });
}

// Whether a value that failed a test of what it should be is `undefined`,
// that is, absent. Asked only then: a present value passes the test and
// needs no type query.
Result<bool> is_undefined(napi_env env, napi_value value, const char* name) {
  auto type = napi_call<napi_valuetype>(
      [&](napi_valuetype* out) { return napi_typeof(env, value, out); },
      [&] { return backquoted("Failed to get the type of field", name); });
  if (!type.ok()) return std::move(type.error());
  return type.value() == napi_undefined;
}

Result<bool> is_array(napi_env env, napi_value value) {
  return napi_call<bool>([&](bool* out) { return napi_is_array(env, value, out); },
                         "Failed to check given napi value is array");
}

// Reads the elements of `array`, known to be an array, with `read_element`,
// in index order, appending each to `list`.
template <typename Element, typename ReadElement>
Failure read_elements(napi_env env, napi_value array, std::vector<Element>& list,
                      ReadElement&& read_element) {
  auto length = napi_call<uint32_t>(
      [&](uint32_t* out) { return napi_get_array_length(env, array, out); },
      "Failed to get Array length");
  if (!length.ok()) return std::move(length.error());

  // The length is the caller's to choose and a sparse array holds no
  // elements behind it, so it only hints at how much room to take.
  constexpr uint32_t kMostReserved = 1024;
  list.reserve(std::min(length.value(), kMostReserved));
  for (uint32_t index = 0; index < length.value(); ++index) {
    auto element = napi_call<napi_value>(
        [&](napi_value* out) { return napi_get_element(env, array, index, out); },
        [&] {
          return "Failed to get element with index `" + std::to_string(index) + "`";
        });
    if (!element.ok()) return std::move(element.error());
    if (Failure failure = read_element(env, element.value(), list.emplace_back())) {
      return failure;
    }
  }
  return std::nullopt;
}

// A list inside a field: an array, or the not-an-array failure.
template <typename Element, typename ReadElement>
Failure read_list(napi_env env, napi_value value, std::vector<Element>& list,
                  ReadElement&& read_element) {
  auto array = is_array(env, value);
  if (!array.ok()) return std::move(array.error());
  if (!array.value()) return CallError(napi_invalid_arg, "Given napi value is not an array");
  return read_elements(env, value, list, read_element);
}

Failure read_text_element(napi_env env, napi_value value, std::string& text) {
  return read_text_into(env, value, text);
}

Failure read_text_list(napi_env env, napi_value value, std::vector<std::string>& list) {
  return read_list(env, value, list, read_text_element);
}

Failure read_option_config(napi_env env, napi_value element, napi_value name_key,
                           OptionConfig& option) {
  constexpr std::string_view kSuffix = " on OptionConfig.name";
  auto name = read_property(env, element, "name", name_key);
  if (!name.ok()) return std::move(name.error()).with_suffix(kSuffix);
  Failure failure = read_text_into(env, name.value(), option.name);
  if (!failure) return std::nullopt;
  // Describing `undefined` runs no JavaScript, so asking afterwards whether
  // the name was absent changes nothing a caller can see.
  auto absent = is_undefined(env, name.value(), "name");
  if (!absent.ok()) return std::move(absent.error()).with_suffix(kSuffix);
  if (absent.value()) return missing_field("name");
  return std::move(*failure).with_suffix(kSuffix);
}

struct ConfigField {
  const char* name;
  std::string_view suffix;
  napi_value FieldKeys::*key;
};

constexpr ConfigField kOptions{"options", " on ParserConfig.options", &FieldKeys::options};
constexpr ConfigField kPrefixes{"prefixes", " on ParserConfig.prefixes",
                                &FieldKeys::prefixes};
constexpr ConfigField kSeparators{"separators", " on ParserConfig.separators",
                                  &FieldKeys::separators};
constexpr ConfigField kQuotes{"quotes", " on ParserConfig.quotes", &FieldKeys::quotes};

// Reads one list field of the configuration into `list` with
// `read_element`, appending the field's suffix to any failure but a missing
// field.
template <typename Element, typename ReadElement>
Failure read_config_field(napi_env env, napi_value config, const FieldKeys& keys,
                          const ConfigField& field, std::vector<Element>& list,
                          ReadElement&& read_element) {
  auto failed = [&](CallError error) -> Failure {
    return std::move(error).with_suffix(field.suffix);
  };
  auto value = read_property(env, config, field.name, keys.*field.key);
  if (!value.ok()) return failed(std::move(value.error()));
  auto array = is_array(env, value.value());
  if (!array.ok()) return failed(std::move(array.error()));
  if (!array.value()) {
    auto absent = is_undefined(env, value.value(), field.name);
    if (!absent.ok()) return failed(std::move(absent.error()));
    if (absent.value()) return missing_field(field.name);
    return failed(CallError(napi_invalid_arg, "Given napi value is not an array"));
  }
  if (Failure failure = read_elements(env, value.value(), list, read_element)) {
    return failed(std::move(*failure));
  }
  return std::nullopt;
}

}  // namespace

Result<ParserConfig> read_parser_config(napi_env env, napi_value config,
                                        const FieldKeys& keys) {
  ParserConfig result;
  auto read_option = [&](napi_env e, napi_value element, OptionConfig& option) {
    return read_option_config(e, element, keys.name, option);
  };
  if (Failure failure =
          read_config_field(env, config, keys, kOptions, result.options, read_option)) {
    return std::move(*failure);
  }
  if (Failure failure = read_config_field(env, config, keys, kPrefixes, result.prefixes,
                                          read_text_element)) {
    return std::move(*failure);
  }
  if (Failure failure = read_config_field(env, config, keys, kSeparators, result.separators,
                                          read_text_element)) {
    return std::move(*failure);
  }
  if (Failure failure =
          read_config_field(env, config, keys, kQuotes, result.quotes, read_text_list)) {
    return std::move(*failure);
  }
  return result;
}

}  // namespace argline::addon
