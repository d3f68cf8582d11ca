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

// What a call that gives nothing back gives on success.
struct Done {};

// The one funnel through which every Node-API status the addon gets becomes
// a result: Done, or a CallError with the status and the failure message.
// The message is only built on failure: pass a text or a function returning
// one.
template <typename Message>
Result<Done> checked(napi_status status, Message&& message) {
  if (status == napi_ok) return Done{};
  if constexpr (std::is_invocable_v<Message>) {
    return CallError(status, std::string(message()));
  } else {
    return CallError(status, std::string(message));
  }
}

// Runs `call(&out)`, a Node-API call writing one out-parameter, through the
// funnel, and gives `out`.
template <typename T, typename Call, typename Message>
Result<T> napi_call(Call&& call, Message&& message) {
  T out{};
  auto done = checked(call(&out), std::forward<Message>(message));
  if (!done.ok()) return std::move(done.error());
  return out;
}

}  // namespace argline::addon
