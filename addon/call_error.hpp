// The failure record of one call at the Node-API boundary.
#pragma once

#include <node_api.h>

#include <string>
#include <string_view>

#include "reference.hpp"

namespace argline::addon {

// A status outside the range Node-API defines is kept as this number.
inline constexpr int kUnknownStatus = 1024;

// The code text thrown for `status`, e.g. "StringExpected"; "Unknown" for any
// number that is not a Node-API status.
std::string_view status_name(int status) noexcept;

struct CallError {
  int status;
  std::string message;
  // What JavaScript code threw while a value was being described; rethrown
  // as it is when it is an Error.
  Reference caught_value;

  CallError(napi_status failed_status, std::string text);

  // Configuration messages grow suffixes as they travel outwards, such as
  // " on ParserConfig.options"; the status never changes.
  CallError with_suffix(std::string_view suffix) &&;
};

}  // namespace argline::addon
