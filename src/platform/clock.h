#pragma once
// Time of day and the date as the PC shows them. A test sets `fixed` to make every
// reading give the same moment.
#include <optional>
#include <string>

namespace kl {

struct ClockTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  double fraction = 0;  // of the current second
};

struct Clock {
  std::optional<ClockTime> fixed;  // when set, the clock stands still at this moment

  ClockTime now() const;     // local time
  double timer() const;      // seconds since midnight, with the fraction
  std::string date() const;  // "MM-DD-YYYY"
  std::string time() const;  // "HH:MM:SS"
};

// The texts for one moment.
std::string DateText(const ClockTime& t);
std::string TimeText(const ClockTime& t);

}  // namespace kl
