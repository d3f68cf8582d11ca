// Owns one napi_ref and deletes it, so that no reference outlives a call.
#pragma once

#include <node_api.h>

#include <utility>

namespace argline::addon {

class Reference {
 public:
  Reference() = default;
  Reference(napi_env env, napi_ref ref) : env_(env), ref_(ref) {}
  Reference(Reference&& other) noexcept
      : env_(other.env_), ref_(std::exchange(other.ref_, nullptr)) {}
  Reference& operator=(Reference&& other) noexcept {
    if (this != &other) {
      reset();
      env_ = other.env_;
      ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
  }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;
  ~Reference() { reset(); }

  explicit operator bool() const noexcept { return ref_ != nullptr; }
  napi_ref get() const noexcept { return ref_; }

  // Reads the referenced value and deletes the reference. Null when there is
  // no reference or the read fails.
  napi_value take_value() {
    napi_value value = nullptr;
    if (ref_ != nullptr && napi_get_reference_value(env_, ref_, &value) != napi_ok) {
      value = nullptr;
    }
    reset();
    return value;
  }

 private:
  void reset() noexcept {
    if (ref_ != nullptr) napi_delete_reference(env_, std::exchange(ref_, nullptr));
  }

  napi_env env_ = nullptr;
  napi_ref ref_ = nullptr;
};

}  // namespace argline::addon
