#pragma once
#include <cstdint>
#include <string>

namespace utils {

// Milliseconds of a monotonic clock.
double clockMSec();
// Local-time conversions; seconds are 64-bit.
// Seconds of date8 (yyyymmdd) at time6 (hhmmss), local time.
int64_t d8_datetimeToSecond(int date8, int time6);
// Seconds of local midnight of "yyyymmdd" or "yyyy-mm-dd"; 0 for any other text.
int64_t dateToSeconds(const std::string& date);
// The local date (yyyymmdd) of a second; both names give the same value.
int secondsToDate(int64_t seconds);
int d8_secondToDate(int64_t seconds);
// "yyyy-mm-dd hh:mm:ss.mmm" of now.
std::string getFormatedCurrentMilliseconds();
// The calling thread's name ("thread-<kernel thread id>" unless set).
std::string getThreadName();
void setThreadName(const std::string& name);

}  // namespace utils
