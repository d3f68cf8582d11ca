#include "read_config.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "read_text.hpp"

namespace argline::addon {
namespace {

std::string backquoted(std::string_view head, std::string_view name) {
  std::string text(head);
  text.append(" `").append(name).append("`");
  return text;
}

// The value of `object[name]`, or nullopt when it is undefined (absent).
// `key` is `name` as a JavaScript string, or null to read by name.
Result<std::optional<napi_value>> read_field(napi_env env, napi_value object,
                                             const char* name, napi_value key) {
  auto value = napi_call<napi_value>(
      [&](napi_value* out) {
        return key != nullptr ? napi_get_property(env, object, key, out)
                              : napi_get_named_property(env, object, name, out);
      },
      [&] { return backquoted("Failed to get property with field", name); });
  if (!value.ok()) return std::move(value.error());
  auto type = napi_call<napi_valuetype>(
      [&](napi_valuetype* out) { return napi_typeof(env, value.value(), out); },
      [&] { return backquoted("Failed to get the type of field", name); });
  if (!type.ok()) return std::move(type.error());
  if (type.value() == napi_undefined) return std::optional<napi_value>();
  return std::optional<napi_value>(value.value());
}

CallError missing_field(const char* name) {
  return CallError(napi_invalid_arg, backquoted("Missing field", name));
}

// Reads an array element by element with `read_element`, in index order.
template <typename ReadElement>
auto read_list(napi_env env, napi_value value, ReadElement&& read_element) -> Result<
    std::vector<std::remove_reference_t<decltype(read_element(env, value).value())>>> {
  using Element = std::remove_reference_t<decltype(read_element(env, value).value())>;

  auto is_array =
      napi_call<bool>([&](bool* out) { return napi_is_array(env, value, out); },
                      "Failed to check given napi value is array");
  if (!is_array.ok()) return std::move(is_array.error());
  if (!is_array.value()) {
    return CallError(napi_invalid_arg, "Given napi value is not an array");
  }
  auto length = napi_call<uint32_t>(
      [&](uint32_t* out) { return napi_get_array_length(env, value, out); },
      "Failed to get Array length");
  if (!length.ok()) return std::move(length.error());

  // The length is the caller's to choose and a sparse array holds no
  // elements behind it, so it only hints at how much room to take.
  constexpr uint32_t kMostReserved = 1024;
  std::vector<Element> list;
  list.reserve(std::min(length.value(), kMostReserved));
  for (uint32_t index = 0; index < length.value(); ++index) {
    auto element = napi_call<napi_value>(
        [&](napi_value* out) { return napi_get_element(env, value, index, out); },
        [&] {
          return "Failed to get element with index `" + std::to_string(index) + "`";
        });
    if (!element.ok()) return std::move(element.error());
    auto item = read_element(env, element.value());
    if (!item.ok()) return std::move(item.error());
    list.push_back(std::move(item.value()));
  }
  return list;
}

Result<OptionConfig> read_option_config(napi_env env, napi_value element,
                                        napi_value name_key) {
  constexpr std::string_view kSuffix = " on OptionConfig.name";
  auto name = read_field(env, element, "name", name_key);
  if (!name.ok()) return std::move(name.error()).with_suffix(kSuffix);
  if (!name.value()) return missing_field("name");
  auto text = read_text(env, *name.value());
  if (!text.ok()) return std::move(text.error()).with_suffix(kSuffix);
  return OptionConfig{std::move(text.value())};
}

Result<std::vector<std::string>> read_text_list(napi_env env, napi_value value) {
  return read_list(env, value, read_text);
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

// Reads one field of the configuration with `convert`, appending the field's
// suffix to any failure but a missing field.
template <typename Convert>
auto read_config_field(napi_env env, napi_value config, const FieldKeys& keys,
                       const ConfigField& field, Convert&& convert)
    -> decltype(convert(env, config)) {
  auto value = read_field(env, config, field.name, keys.*field.key);
  if (!value.ok()) return std::move(value.error()).with_suffix(field.suffix);
  if (!value.value()) return missing_field(field.name);
  auto list = convert(env, *value.value());
  if (!list.ok()) return std::move(list.error()).with_suffix(field.suffix);
  return list;
}

}  // namespace

Result<ParserConfig> read_parser_config(napi_env env, napi_value config,
                                        const FieldKeys& keys) {
  ParserConfig result;

  auto options =
      read_config_field(env, config, keys, kOptions, [&](napi_env e, napi_value v) {
        return read_list(e, v, [&](napi_env e2, napi_value element) {
          return read_option_config(e2, element, keys.name);
        });
      });
  if (!options.ok()) return std::move(options.error());
  result.options = std::move(options.value());

  auto prefixes = read_config_field(env, config, keys, kPrefixes, read_text_list);
  if (!prefixes.ok()) return std::move(prefixes.error());
  result.prefixes = std::move(prefixes.value());

  auto separators = read_config_field(env, config, keys, kSeparators, read_text_list);
  if (!separators.ok()) return std::move(separators.error());
  result.separators = std::move(separators.value());

  auto quotes = read_config_field(env, config, keys, kQuotes, [](napi_env e, napi_value v) {
    return read_list(e, v, read_text_list);
  });
  if (!quotes.ok()) return std::move(quotes.error());
  result.quotes = std::move(quotes.value());

  return result;
}

}  // namespace argline::addon
