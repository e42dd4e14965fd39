# Race frames drawn in a real window (Xvfb, Mesa's software renderer on two threads) at 1280x720:
# the 99th-percentile frame time and the share of slow frames against the 16.67 ms budget.
# Also the allocations per drawn frame, the whole C heap counted: not in a sanitizer build, whose
# own malloc the counting one would bypass. Included by bench/CMakeLists.txt; needs Xlib for the
# private display.
find_package(X11)
if(X11_FOUND AND NOT NM_SANITIZE)
  add_executable(nm_render_bench render_bench.cpp)
  target_link_libraries(nm_render_bench PRIVATE nm_app benchmark::benchmark X11::X11)
  target_include_directories(nm_render_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e ${CMAKE_SOURCE_DIR}/tests)
endif()
