// A value or the CallError that prevented it, and the one funnel through
// which every Node-API call's status becomes such a result.
#pragma once

#include <node_api.h>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "call_error.hpp"

namespace argline::addon {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(CallError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const noexcept { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  CallError& error() { return std::get<1>(state_); }

 private:
  std::variant<T, CallError> state_;
};

// Runs `call(&out)`, a Node-API call writing one out-parameter, and gives
// `out`, or a CallError with the call's status and the failure message. The
// message is only built on failure: pass a text or a function returning one.
template <typename T, typename Call, typename Message>
Result<T> napi_call(Call&& call, Message&& message) {
  T out{};
  const napi_status status = call(&out);
  if (status == napi_ok) return out;
  if constexpr (std::is_invocable_v<Message>) {
    return CallError(status, std::string(message()));
  } else {
    return CallError(status, std::string(message));
  }
}

}  // namespace argline::addon
