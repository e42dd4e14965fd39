# Installs the build into a scratch prefix and runs the installed game headless from there, with
# the source tree out of reach, so a missing install rule shows up here.
# Usage: cmake -DBUILD=<build dir> -DOUT=<scratch dir> -P check_install.cmake
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${OUT}/usr" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(f bin/nearmiss share/nearmiss/assets/settings.json share/applications/io.github.nearmiss.Nearmiss.desktop
          share/metainfo/io.github.nearmiss.Nearmiss.metainfo.xml
          share/icons/hicolor/48x48/apps/io.github.nearmiss.Nearmiss.png
          share/icons/hicolor/scalable/apps/io.github.nearmiss.Nearmiss.svg)
  if(NOT EXISTS "${OUT}/usr/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND "${OUT}/usr/bin/nearmiss" --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version MATCHES "[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "--version failed: ${rc} ${version}")
endif()
execute_process(COMMAND "${OUT}/usr/bin/nearmiss" --headless --data-dir "${OUT}/data" --autopilot --minutes 0.05
                OUTPUT_VARIABLE summary RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT summary MATCHES "\"autopilot\":true")
  message(FATAL_ERROR "the installed game did not run: ${rc} ${summary}")
endif()
file(REMOVE_RECURSE "${OUT}")
message(STATUS "installed tree runs: ${version}")
