# Fails when a file includes a header of a layer above its own, or of a folder of src/game above its
# own other than the listed ones.
# Usage: cmake -DSRC=<src dir> -P check_layers.cmake
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
set(rules
  "engine|game/|content/|app/"
  "game|content/|app/"
  "content|app/")
set(bad "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 layer)
  list(REMOVE_AT parts 0)
  file(GLOB_RECURSE files "${SRC}/${layer}/*.h" "${SRC}/${layer}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      foreach(forbidden IN LISTS parts)
        if(line MATCHES "\"${forbidden}")
          list(APPEND bad "${f}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

# Inside src/game, the folders in order, lowest first: a file may include the headers of its own
# folder and of the folders before it.
set(game_order save services promo sound gameservices input vehicle traffic world ads race menu)
# The includes that go up all the same: "FOLDER|HEADER" (FOLDER * for every folder). Each closes a
# loop between two folders and says why it stays. An entry that nothing uses any more fails too,
# so this list is the list of the loops there are.
set(game_upward
  # The run-wide state: cross-scene values live in these statics, which every subsystem reads and
  # writes (the race folder also holds the HUD and the race's set-up, which reach into the car).
  "*|race/Enums.h"
  "*|race/Globals.h"
  "*|race/GameStateManager.h"
  # The replay seam: the car's inputs pass through it, and each posted score keeps its replay.
  "*|race/RaceReplay.h"
  # A replay that ends gives back the saved values, read as the boot reads them.
  "race|menu/InitAndGoToMenu.h"
  # The car's contacts knock traffic aside and crash it, and its flash makes the vehicle ahead
  # change lanes; traffic in turn follows the car's position and speed.
  "vehicle|traffic/AmbulanceController.h"
  "vehicle|traffic/RandomCarSpawner.h"
  "vehicle|traffic/TrafficCrashedMover.h"
  "vehicle|traffic/TrafficMover.h"
  # The race's own screens take the menus' keyboard and pad focus.
  "race|menu/MenuFocus.h"
  # The HUD's press buttons (gas, brake, left, right, the steering selector) forward to the HUD.
  "input|race/HUDManager.h"
  # Store pages open through the promotion's link opener.
  "services|promo/CrossPromoManager.h")
set(used_upward "")
file(GLOB game_dirs LIST_DIRECTORIES true "${SRC}/game/*")
foreach(dir IN LISTS game_dirs)
  if(NOT IS_DIRECTORY "${dir}")
    continue()
  endif()
  get_filename_component(folder "${dir}" NAME)
  list(FIND game_order "${folder}" rank)
  if(rank EQUAL -1)
    list(APPEND bad "src/game/${folder}: a folder missing from game_order in check_layers.cmake")
    continue()
  endif()
  file(GLOB_RECURSE files "${dir}/*.h" "${dir}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "\"game/([a-z]+)/([^\"]+)\"")
        continue()
      endif()
      set(to "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
      list(FIND game_order "${to}" to_rank)
      if(to_rank LESS_EQUAL rank)
        continue()
      endif()
      if("*|${header}" IN_LIST game_upward)
        list(APPEND used_upward "*|${header}")
      elseif("${folder}|${header}" IN_LIST game_upward)
        list(APPEND used_upward "${folder}|${header}")
      else()
        list(APPEND bad "${f}: ${line} (game/${folder} lies below game/${to})")
      endif()
    endforeach()
  endforeach()
endforeach()
foreach(entry IN LISTS game_upward)
  if(NOT entry IN_LIST used_upward)
    list(APPEND bad "check_layers.cmake: game_upward lists ${entry}, which nothing includes any more")
  endif()
endforeach()

if(bad)
  string(REPLACE ";" "\n" msg "${bad}")
  message(FATAL_ERROR "layer violations:\n${msg}")
endif()
message(STATUS "layers ok")
