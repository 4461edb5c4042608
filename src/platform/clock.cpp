#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kl {

ClockTime Clock::now() const {
  if (fixed) return *fixed;
  auto tp = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(tp);
  std::tm lt{};
  localtime_r(&secs, &lt);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(tp.time_since_epoch()).count() % 1000000;
  if (micros < 0) micros += 1000000;
  ClockTime t;
  t.year = lt.tm_year + 1900;
  t.month = lt.tm_mon + 1;
  t.day = lt.tm_mday;
  t.hour = lt.tm_hour;
  t.minute = lt.tm_min;
  t.second = lt.tm_sec > 59 ? 59 : lt.tm_sec;  // a leap second is shown as :59
  t.fraction = static_cast<double>(micros) / 1e6;
  return t;
}

double Clock::timer() const {
  ClockTime t = now();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction;
}

std::string Clock::date() const { return DateText(now()); }
std::string Clock::time() const { return TimeText(now()); }

namespace {

// Three numbers in fixed widths with a mark between them, as "%0*d" writes them; the
// clock is read for every change note, so the usual values take no formatting pass.
std::string threeFields(int a, int wa, int b, int wb, int c, int wc, char mark) {
  auto fits = [](int v, int w) { return v >= 0 && v < (w == 4 ? 10000 : 100); };
  if (!fits(a, wa) || !fits(b, wb) || !fits(c, wc)) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%0*d%c%0*d%c%0*d", wa, a, mark, wb, b, mark, wc, c);
    return buf;
  }
  std::string out;
  auto put = [&](int v, int w) {
    for (int d = w == 4 ? 1000 : 10; d > 0; d /= 10) out += static_cast<char>('0' + v / d % 10);
  };
  put(a, wa);
  out += mark;
  put(b, wb);
  out += mark;
  put(c, wc);
  return out;
}

}  // namespace

std::string DateText(const ClockTime& t) { return threeFields(t.month, 2, t.day, 2, t.year, 4, '-'); }

std::string TimeText(const ClockTime& t) { return threeFields(t.hour, 2, t.minute, 2, t.second, 2, ':'); }

}  // namespace kl
