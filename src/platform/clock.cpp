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
  auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(tp.time_since_epoch()).count() % 1000000;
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

std::string DateText(const ClockTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string TimeText(const ClockTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

}  // namespace kl
