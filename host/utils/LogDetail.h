#pragma once
// Internal to the log front end: the signature of the function whose line is
// being written on this thread (set by utils::writeLog around the log4cxx call,
// null otherwise). log4cxx keeps only a shortened method name; the capturing
// appender of LogCapture.cpp reads the full signature here, on the writing
// thread, while the line passes through the appenders.
namespace utils {
namespace detail {
const char* currentLogFunction();
}  // namespace detail
}  // namespace utils
