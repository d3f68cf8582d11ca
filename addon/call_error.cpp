/*
 * Turns a Node-API status number into the code text thrown for it, and builds the record of a
 * failed call. Both go through one range check against the name table, so a stored status is
 * either an index into that table or kUnknownStatus.
 */
#include "call_error.hpp"

#include <array>
#include <utility>

namespace argline::addon {
namespace {

// Indexed by napi_status. The odd capitals ("Bigint", "Arraybuffer") are the
// established names callers match on.
constexpr std::array<std::string_view, 23> kStatusNames = {
    "Ok",
    "InvalidArg",
    "ObjectExpected",
    "StringExpected",
    "NameExpected",
    "FunctionExpected",
    "NumberExpected",
    "BooleanExpected",
    "ArrayExpected",
    "GenericFailure",
    "PendingException",
    "Cancelled",
    "EscapeCalledTwice",
    "HandleScopeMismatch",
    "CallbackScopeMismatch",
    "QueueFull",
    "Closing",
    "BigintExpected",
    "DateExpected",
    "ArrayBufferExpected",
    "DetachableArraybufferExpected",
    "WouldDeadlock",
    "NoExternalBuffersAllowed",
};

// Negative numbers and those past the table's end collapse to kUnknownStatus: 22 stays 22, 23 and
// -1 become 1024.
int known_status(int status) noexcept {
  return status >= 0 && status < static_cast<int>(kStatusNames.size()) ? status
                                                                       : kUnknownStatus;
}

}  // namespace

// Accepts an already normalised status too: 1024 lies outside the table, so it maps to itself.
std::string_view status_name(int status) noexcept {
  const int known = known_status(status);
  return known == kUnknownStatus ? "Unknown"
                                 : kStatusNames[static_cast<std::size_t>(known)];
}

CallError::CallError(napi_status failed_status, std::string text)
    : status(known_status(static_cast<int>(failed_status))), message(std::move(text)) {}

}  // namespace argline::addon
