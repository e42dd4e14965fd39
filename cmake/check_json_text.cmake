# Fails when a source file writes JSON text with nlohmann's dump() itself: its default throws on
# bytes that are not UTF-8, which saved and remote texts may hold. engine::jsonText replaces them.
# Usage: cmake -DSRC=<src dir> -P check_json_text.cmake
file(GLOB_RECURSE files "${SRC}/*.h" "${SRC}/*.cpp")
set(bad "")
foreach(f IN LISTS files)
  if(f MATCHES "/engine/core/JsonText\\.h$")
    continue()
  endif()
  file(STRINGS "${f}" lines REGEX "\\.dump\\(")
  foreach(line IN LISTS lines)
    list(APPEND bad "${f}: ${line}")
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" msg "${bad}")
  message(FATAL_ERROR "JSON written without engine::jsonText:\n${msg}")
endif()
message(STATUS "JSON writers ok")
