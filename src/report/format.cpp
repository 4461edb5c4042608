#include "report/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/text.h"

namespace kl {

namespace {

std::string Digits(int32_t n) {
  // Through 64 bits so that the most negative value keeps its digits.
  int64_t v = n;
  return std::to_string(v < 0 ? -v : v);
}

struct Field {
  enum Kind { Literal, Number, Text } kind = Literal;
  std::string text;   // Literal
  int intDigits = 0;  // Number: '#' before the point
  int decimals = -1;  // Number: '#' after the point, -1 = no point
  int width = 0;      // Number and Text: columns taken
};

std::vector<Field> ParseFormat(std::string_view f) {
  std::vector<Field> out;
  auto literal = [&out](char c) {
    if (out.empty() || out.back().kind != Field::Literal) out.push_back(Field{});
    out.back().text += c;
  };
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    bool dotStartsNumber = c == '.' && i + 1 < f.size() && f[i + 1] == '#';
    if (c == '#' || dotStartsNumber) {
      Field fld;
      fld.kind = Field::Number;
      while (i < f.size() && f[i] == '#') {
        ++fld.intDigits;
        ++i;
      }
      // A point belongs to the field only when digit positions follow it.
      if (i + 1 < f.size() && f[i] == '.' && f[i + 1] == '#') {
        ++i;
        fld.decimals = 0;
        while (i < f.size() && f[i] == '#') {
          ++fld.decimals;
          ++i;
        }
      }
      fld.width = fld.intDigits + (fld.decimals >= 0 ? fld.decimals + 1 : 0);
      out.push_back(fld);
    } else if (c == '\\') {
      size_t j = i + 1;
      while (j < f.size() && f[j] == ' ') ++j;
      if (j < f.size() && f[j] == '\\') {
        Field fld;
        fld.kind = Field::Text;
        fld.width = static_cast<int>(j - i + 1);
        out.push_back(fld);
        i = j + 1;
      } else {
        literal(c);
        ++i;
      }
    } else if (c == '_' && i + 1 < f.size()) {
      literal(f[i + 1]);
      i += 2;
    } else {
      literal(c);
      ++i;
    }
  }
  return out;
}

std::string NumberInField(double v, const Field& fld) {
  int decimals = fld.decimals < 0 ? 0 : fld.decimals;
  double r = v;
  if (decimals <= 15) {
    double scale = std::pow(10.0, decimals);
    double scaled = std::round(v * scale);  // halves away from zero
    if (std::isfinite(scaled)) r = scaled / scale;
  }
  if (r == 0) r = 0;  // no "-0"
  std::string text;
  if (decimals == 0 && std::fabs(r) < 1e15) {
    // A whole number (rounded above) as printf writes it, without printf: the log and
    // the screens put record numbers through here all the time.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(r)).ptr;
    text.assign(buf, end);
  } else {
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, r);
    text.assign(static_cast<size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, r);
  }
  if (std::isfinite(r) && fld.intDigits == 0) {
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  }
  if (static_cast<int>(text.size()) > fld.width) return "%" + text;
  return std::string(fld.width - text.size(), ' ') + text;
}

std::string TextInField(std::string_view s, int width) {
  std::string out(s.substr(0, static_cast<size_t>(width)));
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

// A number given to a text field shows as its plain decimal text.
std::string PlainNumber(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

// The progress bars redraw their counts at every name, so this takes no format string.
std::string RecordNumberField(int32_t n) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  const size_t len = static_cast<size_t>(r.ptr - buf);
  return (len > 5 ? std::string("%") : std::string(5 - len, ' ')).append(buf, len);
}

std::string LogNum(int32_t n) { return NumText(n) + " "; }

std::string NumText(int32_t n) {
  // The sign is appended to rather than prepended: gcc -O3 takes the insert at the
  // front for an overlapping copy (-Wrestrict).
  std::string text(1, n < 0 ? '-' : ' ');
  text += Digits(n);
  return text;
}

std::string PrintZones(std::string_view first, std::string_view second) {
  size_t end = first.size();  // last column taken by the first item
  size_t col = 15;
  while (col <= end) col += 14;
  std::string out(first);
  out.resize(col - 1, ' ');
  out += second;
  return out;
}

std::string FormatUsing(std::string_view format, const std::vector<FormatArg>& args) {
  std::vector<Field> fields = ParseFormat(format);
  bool hasField = false;
  for (const Field& f : fields) hasField = hasField || f.kind != Field::Literal;

  std::string out;
  size_t next = 0;
  do {
    for (const Field& f : fields) {
      if (f.kind == Field::Literal) {
        out += f.text;
        continue;
      }
      if (next == args.size()) return out;  // stop at the first field without a value
      const FormatArg& a = args[next++];
      if (f.kind == Field::Number) {
        if (const double* d = std::get_if<double>(&a)) {
          out += NumberInField(*d, f);
        } else {
          // A text given to a number field is right-aligned like a number.
          const std::string& s = std::get<std::string>(a);
          if (static_cast<int>(s.size()) > f.width) out += "%" + s;
          else out += std::string(f.width - s.size(), ' ') + s;
        }
      } else {
        if (const std::string* s = std::get_if<std::string>(&a)) out += TextInField(*s, f.width);
        else out += TextInField(PlainNumber(std::get<double>(a)), f.width);
      }
    }
  } while (hasField && next < args.size());  // values left over: the format starts again
  return out;
}

void FoldLine(std::string& line, std::string& rest, int width) {
  const size_t w = width < 1 ? 1 : static_cast<size_t>(width);
  // The line as if w + 1 blanks followed it, so that position w + 1 exists even for an
  // empty line; 1-based position p is index p - 1.
  auto at = [&](size_t i) { return i < line.size() ? line[i] : ' '; };
  size_t p = w + 1;
  while (at(p - 1) != ' ' && p > 1) --p;
  const size_t cut = (p == 1 && at(0) != ' ') ? w : p;
  rest.assign(cut < line.size() ? TrimRight(std::string_view(line).substr(cut)) : std::string_view());
  line.resize(std::min(cut, w), ' ');
  line.resize(w, ' ');
}

}  // namespace kl
