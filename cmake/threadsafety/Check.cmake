# cmake -DCXX=<clang++> -DSOURCE_DIR=<root> -P Check.cmake: compiles
# UnlockedAccess.cpp with the thread-safety errors on and succeeds only when
# the compiler rejects it for the unlocked read (and nothing else), so that
# the thread-safety build would notice checks that no longer bite.
set(probe ${CMAKE_CURRENT_LIST_DIR}/UnlockedAccess.cpp)
execute_process(
  COMMAND ${CXX} -std=c++17 -fsyntax-only -Wthread-safety -Wthread-safety-beta -Werror=thread-safety
          -I${SOURCE_DIR} ${probe}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
string(REGEX MATCHALL "error:[^\n]*" errors "${out}")
list(LENGTH errors count)
if(status EQUAL 0)
  message(FATAL_ERROR "the thread-safety check accepted an unlocked read (${probe})")
endif()
if(NOT count EQUAL 1 OR NOT out MATCHES "UnlockedAccess.cpp:18:[0-9]+: error: reading variable 'm_nValue' requires holding shared mutex 'm_mutex'")
  message(FATAL_ERROR "the thread-safety probe failed otherwise than on its unlocked read:\n${out}")
endif()
