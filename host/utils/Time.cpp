/*
 * Converts between calendar dates and 64-bit seconds in the process's local time zone, reads the
 * clocks and keeps a name for each thread. The conversions to seconds end in localSeconds and
 * those to a date number in localDate, so mktime and localtime_r apply the same zone rules in both
 * directions. Date text is checked digit by digit before it is read as numbers. The thread name is
 * the only state kept here, one per thread, so it needs no lock.
 */
#include "Time.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace utils {

namespace {

thread_local std::string t_strThreadName;

// Local seconds of a calendar date and time; -1 when mktime refuses it.
int64_t localSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime find out whether summer time applies on that day; a fixed 0 would move summer
    // times by an hour in zones that have it.
    tm.tm_isdst = -1;
    // mktime carries a field beyond its range into the next one: 30 February 2023 becomes 2 March
    // 2023.
    return static_cast<int64_t>(std::mktime(&tm));
}

int localDate(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return 0;
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

bool allDigits(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Call it only on a range that allDigits has accepted: neither the bounds nor the characters are
// tested here.
int digitsValue(const std::string& text, size_t from, size_t count) {
    int v = 0;
    for (size_t i = from; i < from + count; ++i) v = v * 10 + (text[i] - '0');
    return v;
}

}  // namespace

double clockMSec() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}

// 20240305 and 93015 are taken apart as 2024, 3, 5 and 9, 30, 15.
int64_t d8_datetimeToSecond(int date8, int time6) {
    return localSeconds(date8 / 10000, date8 / 100 % 100, date8 % 100, time6 / 10000, time6 / 100 % 100,
                        time6 % 100);
}

int64_t dateToSeconds(const std::string& date) {
    int year, month, day;
    if (date.size() == 8 && allDigits(date, 0, 8)) {
        year = digitsValue(date, 0, 4);
        month = digitsValue(date, 4, 2);
        day = digitsValue(date, 6, 2);
    } else if (date.size() == 10 && allDigits(date, 0, 4) && date[4] == '-' && allDigits(date, 5, 2) &&
               date[7] == '-' && allDigits(date, 8, 2)) {
        year = digitsValue(date, 0, 4);
        month = digitsValue(date, 5, 2);
        day = digitsValue(date, 8, 2);
    } else {
        return 0;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    return localSeconds(year, month, day, 0, 0, 0);
}

int secondsToDate(int64_t seconds) { return localDate(seconds); }
int d8_secondToDate(int64_t seconds) { return localDate(seconds); }

std::string getFormatedCurrentMilliseconds() {
    auto now = std::chrono::system_clock::now();
    // One reading supplies both the seconds and the milliseconds, so the two parts belong to the
    // same moment.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[80];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

std::string getThreadName() {
    // Setting an empty name brings the default back at the next call.
    if (t_strThreadName.empty()) t_strThreadName = "thread-" + std::to_string(static_cast<long>(::syscall(SYS_gettid)));
    return t_strThreadName;
}

void setThreadName(const std::string& name) { t_strThreadName = name; }

}  // namespace utils
