#pragma once
// Small helpers for text held as PC bytes. Letter case is that of a-z and A-Z only:
// the other bytes (accented letters, frame characters) keep their value.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace kl {

constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

inline std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// The text without the blanks at its start, its end or both. A blank is ' ' unless
// the caller names other characters (the configuration file counts tabs too).
constexpr std::string_view TrimLeft(std::string_view s, std::string_view blanks = " ") {
  const size_t first = s.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}
constexpr std::string_view TrimRight(std::string_view s, std::string_view blanks = " ") {
  const size_t last = s.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}
constexpr std::string_view Trim(std::string_view s, std::string_view blanks = " ") {
  return TrimLeft(TrimRight(s, blanks), blanks);
}

// A short text put together in a buffer of its own: the names, places and dates of
// every record shown are built so, without the heap. What passes N bytes is cut.
template <size_t N>
class FixedText {
 public:
  FixedText() = default;
  explicit FixedText(std::string_view s) { append(s); }
  void append(std::string_view s) {
    const size_t k = std::min(s.size(), N - n_);
    if (k > 0) std::memcpy(buf_ + n_, s.data(), k);
    n_ += k;
  }
  void append(size_t count, char c) {
    const size_t k = std::min(count, N - n_);
    std::memset(buf_ + n_, c, k);
    n_ += k;
  }
  void push_back(char c) {
    if (n_ < N) buf_[n_++] = c;
  }
  FixedText& operator+=(std::string_view s) {
    append(s);
    return *this;
  }
  FixedText& operator+=(char c) {
    push_back(c);
    return *this;
  }
  char* data() { return buf_; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  std::string_view view() const { return {buf_, n_}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(buf_, n_); }

 private:
  char buf_[N];
  size_t n_ = 0;
};

// The text cut or filled with blanks to exactly width characters.
inline std::string PadTo(std::string_view s, size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// Runs of blanks as one, none at the ends: the display texts of dates are aligned
// in columns, which a one-line report does not want.
inline std::string SqueezeBlanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Bytes as two-digit hexadecimal numbers with a blank between them ("73 A1 96").
inline std::string HexBytes(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) s += ' ';
    s += kDigits[static_cast<unsigned char>(bytes[i]) >> 4];
    s += kDigits[static_cast<unsigned char>(bytes[i]) & 15];
  }
  return s;
}

// The nearest whole number, a half to the even neighbour: the rounding of the old
// conversion to a whole number that the layouts and stored values were made with.
inline double RoundHalfEven(double x) { return std::nearbyint(x); }

}  // namespace kl
