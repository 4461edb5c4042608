#pragma once
// A run-wide flag set for the length of a scope and put back however it is left.

namespace kl {

template <class T>
class ScopedValue {
 public:
  ScopedValue(T& ref, T value) : ref_(ref), saved_(ref) { ref_ = value; }
  ~ScopedValue() { ref_ = saved_; }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& ref_;
  T saved_;
};

}  // namespace kl
