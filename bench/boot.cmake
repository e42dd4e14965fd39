# Boot to an interactive menu, in seconds: the real game binary started as a new process, headless
# and in a window on a private Xvfb display. Included by bench/CMakeLists.txt; needs Xlib for the
# display.
find_package(X11)
if(X11_FOUND)
  add_executable(nm_boot_bench boot_bench.cpp)
  target_link_libraries(nm_boot_bench PRIVATE nm_warnings benchmark::benchmark nlohmann_json::nlohmann_json X11::X11
                                              spdlog::spdlog)
  target_include_directories(nm_boot_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
  target_compile_definitions(nm_boot_bench PRIVATE NM_NEARMISS_EXE="$<TARGET_FILE:nearmiss>"
                                                  NM_SOURCE_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets")
  add_dependencies(nm_boot_bench nearmiss)
endif()
