#include "build_result.hpp"

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace argline::addon {
namespace {

Result<napi_value> make_string(napi_env env, const std::string& text) {
  return napi_call<napi_value>(
      [&](napi_value* out) {
        return napi_create_string_utf8(env, text.data(), text.size(), out);
      },
      "Failed to convert the value text into a JavaScript string");
}

// Property names are passed NUL-terminated, which a std::string already is;
// a NUL inside the key would silently cut it short.
std::optional<CallError> check_key(const std::string& key) {
  const void* nul = std::memchr(key.data(), '\0', key.size());
  if (nul == nullptr) return std::nullopt;
  const auto position = static_cast<const char*>(nul) - key.data();
  return CallError(napi_generic_failure, "nul byte found in provided data at position: " +
                                             std::to_string(position));
}

// Entries waiting for one call of the filler: the object, then key and
// value strings in turn. Pending entries are always set before a failure is
// reported, so prototype setters run for the same entries, in the same order,
// as when each property is set on its own.
class PendingEntries {
 public:
  PendingEntries(napi_env env, napi_value object, napi_value filler)
      : env_(env), filler_(filler) {
    arguments_[0] = object;
  }

  bool full() const noexcept { return count_ == arguments_.size(); }

  Result<bool> add(napi_value key, napi_value value) {
    arguments_[count_++] = key;
    arguments_[count_++] = value;
    if (full()) return flush();
    return true;
  }

  Result<bool> flush() {
    if (count_ == 1) return true;
    napi_value undefined = nullptr;
    napi_status status = napi_get_undefined(env_, &undefined);
    if (status == napi_ok) {
      status = napi_call_function(env_, undefined, filler_, count_, arguments_.data(),
                                  nullptr);
    }
    count_ = 1;
    if (status != napi_ok) return CallError(status, "Failed to set the result's properties");
    return true;
  }

 private:
  static constexpr std::size_t kEntriesPerCall = 64;

  napi_env env_;
  napi_value filler_;
  std::array<napi_value, 1 + 2 * kEntriesPerCall> arguments_{};
  std::size_t count_ = 1;
};

Result<napi_value> fill_by_filler(napi_env env, napi_value object, napi_value filler,
                                  std::vector<ParsedValues::Entry> entries) {
  PendingEntries pending(env, object, filler);
  // A failure first sets what is pending; a failure of that wins.
  auto fail = [&](CallError error) -> Result<napi_value> {
    auto flushed = pending.flush();
    if (!flushed.ok()) return std::move(flushed.error());
    return error;
  };
  for (ParsedValues::Entry& entry : entries) {
    auto value = make_string(env, entry.second);
    std::string().swap(entry.second);
    if (!value.ok()) return fail(std::move(value.error()));
    if (auto error = check_key(entry.first)) return fail(std::move(*error));
    auto key = napi_call<napi_value>(
        [&](napi_value* out) {
          return napi_create_string_utf8(env, entry.first.data(), entry.first.size(), out);
        },
        [&] { return "Failed to set property with field `" + entry.first + "`"; });
    if (!key.ok()) return fail(std::move(key.error()));
    std::string().swap(entry.first);
    auto added = pending.add(key.value(), value.value());
    if (!added.ok()) return std::move(added.error());
  }
  auto flushed = pending.flush();
  if (!flushed.ok()) return std::move(flushed.error());
  return object;
}

Result<napi_value> fill_one_by_one(napi_env env, napi_value object,
                                   std::vector<ParsedValues::Entry> entries) {
  // Each entry is released as soon as its property is set.
  for (ParsedValues::Entry& entry : entries) {
    auto value = make_string(env, entry.second);
    std::string().swap(entry.second);
    if (!value.ok()) return std::move(value.error());
    if (auto error = check_key(entry.first)) return std::move(*error);
    const napi_status status =
        napi_set_named_property(env, object, entry.first.c_str(), value.value());
    if (status != napi_ok) {
      return CallError(status, "Failed to set property with field `" + entry.first + "`");
    }
    std::string().swap(entry.first);
  }
  return object;
}

}  // namespace

Result<napi_value> build_result_object(napi_env env, ParsedValues values,
                                       napi_value filler) {
  auto object = napi_call<napi_value>(
      [&](napi_value* out) { return napi_create_object(env, out); },
      "Failed to create the result object");
  if (!object.ok()) return std::move(object.error());
  if (filler != nullptr) {
    return fill_by_filler(env, object.value(), filler, std::move(values).release());
  }
  return fill_one_by_one(env, object.value(), std::move(values).release());
}

}  // namespace argline::addon
