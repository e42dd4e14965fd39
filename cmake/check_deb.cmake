# Builds the Debian package of the build, checks what it declares and holds, unpacks it into a
# scratch root and runs the game from there: it must find its assets beside its own prefix, not in
# the source tree (the log names the folder it read).
# Usage: cmake -DBUILD=<build dir> -DOUT=<scratch dir> -P check_deb.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config "${BUILD}/CPackConfig.cmake" -B "${OUT}/pkg"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs "${OUT}/pkg/*.deb")
list(LENGTH debs count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB failed (${rc}): ${out}")
endif()
list(GET debs 0 deb)

execute_process(COMMAND dpkg-deb --info "${deb}" OUTPUT_VARIABLE info RESULT_VARIABLE rc)
foreach(field "Package: nearmiss" "Version: [0-9]+\\.[0-9]+" "Section: games" "Depends: .*libsdl2"
              "Depends: .*fonts-dejavu-core")
  if(NOT rc EQUAL 0 OR NOT info MATCHES "${field}")
    message(FATAL_ERROR "the package does not declare '${field}':\n${info}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb --contents "${deb}" OUTPUT_VARIABLE contents RESULT_VARIABLE rc)
foreach(f bin/nearmiss share/nearmiss/assets/settings.json share/nearmiss/assets/lang
          share/applications/io.github.nearmiss.Nearmiss.desktop
          share/metainfo/io.github.nearmiss.Nearmiss.metainfo.xml
          share/icons/hicolor/48x48/apps/io.github.nearmiss.Nearmiss.png
          share/icons/hicolor/scalable/apps/io.github.nearmiss.Nearmiss.svg)
  if(NOT rc EQUAL 0 OR NOT contents MATCHES " \\./usr/${f}")
    message(FATAL_ERROR "the package lacks /usr/${f}:\n${contents}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb -x "${deb}" "${OUT}/root" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x failed: ${rc}")
endif()
set(game "${OUT}/root/usr/bin/nearmiss")
execute_process(COMMAND "${game}" --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version MATCHES "[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "the packaged game's --version failed: ${rc} ${version}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=NEARMISS_ASSETS
                        "${game}" --headless --data-dir "${OUT}/data" --autopilot --minutes 0.05
                OUTPUT_VARIABLE summary ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT summary MATCHES "\"autopilot\":true")
  message(FATAL_ERROR "the packaged game did not run: ${rc} ${summary} ${errors}")
endif()
file(READ "${OUT}/data/nearmiss.log" log)
string(FIND "${log}" "assets: ${OUT}/root/usr/share/nearmiss/assets" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the packaged game did not read its own assets:\n${log}")
endif()
file(REMOVE_RECURSE "${OUT}")
get_filename_component(name "${deb}" NAME)
message(STATUS "${name} unpacks and runs: ${version}")
