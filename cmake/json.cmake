# nlohmann-json (header-only), from Debian's nlohmann-json3-dev in every build, as the target ql_json.
# The cross builds get an include folder of their own that holds only a link to its headers, so that
# no other header of the build machine's /usr/include can reach a Windows build.
add_library(ql_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  set(QL_JSON_HEADERS /usr/include/nlohmann CACHE PATH "The folder of nlohmann-json's headers (json.hpp)")
  if(NOT EXISTS "${QL_JSON_HEADERS}/json.hpp")
    message(FATAL_ERROR "nlohmann-json is missing: apt-get install nlohmann-json3-dev (or set QL_JSON_HEADERS)")
  endif()
  set(json_include "${CMAKE_BINARY_DIR}/json-include")
  file(MAKE_DIRECTORY "${json_include}")
  file(CREATE_LINK "${QL_JSON_HEADERS}" "${json_include}/nlohmann" SYMBOLIC)
  target_include_directories(ql_json SYSTEM INTERFACE "${json_include}")
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  target_link_libraries(ql_json INTERFACE nlohmann_json::nlohmann_json)
endif()
