# Third-party libraries of the plug-in and its host stand-in.
find_path(LUA52_INCLUDE_DIR lua.hpp PATHS /usr/include/lua5.2 NO_DEFAULT_PATH)
find_library(LUA52_LIBRARY NAMES lua5.2)
find_library(LUABIND_LIBRARY NAMES luabind)
find_library(MONGOCLIENT_LIBRARY NAMES mongoclient)
find_library(LOG4CXX_LIBRARY NAMES log4cxx)
foreach(v LUA52_INCLUDE_DIR LUA52_LIBRARY LUABIND_LIBRARY MONGOCLIENT_LIBRARY LOG4CXX_LIBRARY)
  if(NOT ${v})
    message(FATAL_ERROR "${v} not found: run cmake/install-deps.sh")
  endif()
endforeach()
find_package(Boost 1.74 REQUIRED COMPONENTS thread system date_time)
find_package(Threads REQUIRED)

add_library(pq_thirdparty INTERFACE)
target_include_directories(pq_thirdparty SYSTEM INTERFACE ${LUA52_INCLUDE_DIR})
target_compile_definitions(pq_thirdparty INTERFACE LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
target_link_libraries(pq_thirdparty INTERFACE ${LUABIND_LIBRARY} ${LUA52_LIBRARY} ${MONGOCLIENT_LIBRARY}
  ${LOG4CXX_LIBRARY} Boost::thread Boost::system Boost::date_time Threads::Threads)
