#pragma once
#include <cstdint>
#include <string>

namespace utils {

// Milliseconds of a monotonic clock.
double clockMSec();
// Local-time conversions; seconds are 64-bit.
int64_t d8_datetimeToSecond(int date8, int time6);
int64_t dateToSeconds(const std::string& date);   // "yyyymmdd" or "yyyy-mm-dd"
int secondsToDate(int64_t seconds);
int d8_secondToDate(int64_t seconds);
// "yyyy-mm-dd hh:mm:ss.mmm" of now.
std::string getFormatedCurrentMilliseconds();
// The calling thread's name ("thread-<id>" unless set).
std::string getThreadName();
void setThreadName(const std::string& name);

}  // namespace utils
