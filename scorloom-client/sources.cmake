# The leaderboard client: requests to the scorloom service over HTTPS with JSON bodies. It knows nothing
# of the game; the game's account glue (src/scorloom/) links it.

# Where the service lives. Only this origin is ever contacted by the program; tests hand the library an
# origin of their own (a local server) through ServiceSettings.
set(GLIMMERFEN_SCORLOOM_ORIGIN "https://scorloom.marrowtide.dev" CACHE STRING
  "HTTPS origin of the leaderboard service (scheme, host and optional port, no path)")
if(NOT GLIMMERFEN_SCORLOOM_ORIGIN MATCHES "^https://[^/]+$")
  message(FATAL_ERROR "GLIMMERFEN_SCORLOOM_ORIGIN must be https://host[:port], got ${GLIMMERFEN_SCORLOOM_ORIGIN}")
endif()

add_library(scorloom_client STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/client_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/https.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/json_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/uuid.cpp)
target_include_directories(scorloom_client
  PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include
  PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src)
target_link_libraries(scorloom_client
  # gf_base for base/result.h, the project's error-as-value type its public headers use.
  PUBLIC gf_base Threads::Threads
  PRIVATE CURL::libcurl nlohmann_json::nlohmann_json)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/src/settings.cpp PROPERTIES
  COMPILE_DEFINITIONS "GLIMMERFEN_SCORLOOM_ORIGIN=\"${GLIMMERFEN_SCORLOOM_ORIGIN}\"")
gf_project_options(scorloom_client)
