// The failure record of one call at the Node-API boundary.
#pragma once

#include <node_api.h>

#include <string>
#include <string_view>

namespace argline::addon {

// A status outside the range Node-API defines is kept as this number.
inline constexpr int kUnknownStatus = 1024;

// The code text thrown for `status`, e.g. "StringExpected"; "Unknown" for any
// number that is not a Node-API status.
std::string_view status_name(int status) noexcept;

struct CallError {
  int status;
  std::string message;

  CallError(napi_status failed_status, std::string text);
};

}  // namespace argline::addon
