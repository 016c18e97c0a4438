# The floors of the program, by file: which floor a source or header belongs
# to and which floors' headers each may include. The build reads it to link
# each test program with its floor and those below; run alone
# (cmake -DVDL_SOURCE_DIR=<repo> -P tools/floors/floors.cmake) it checks every
# product file's #include lines against the floors and fails on one that
# reaches up a floor.

cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

# core/ is several floors; these are the runtime's, the platform's, the board
# chips' and the video floor's files there (headers without a source file
# included). Every other file of core/ is the board assembly.
set(VDL_CORE_RUNTIME
    cpu_state dispatch registry registry_hook entry_check known_routines fpu traps slices stop stop_signals board_hooks memory_map
    memory io_trace screen_timing screen screen_clock descriptor env log log_cap log_file file_kind file_replace
    file_lock file_notice text_lines irq guest runtime types)
set(VDL_CORE_PLATFORM platform platform_box platform_cpu platform_process gl_loader gl_program gl_window)
set(VDL_CORE_BOARD_CHIPS board board_chips board_ctl inputs)
set(VDL_CORE_VIDEO text_layer)
# The link chip's files in online/ (the rest of online/ is the front end).
set(VDL_LINK_CHIP_SOURCES online/link_chip.cpp online/link_partner.cpp)

# The guest program's names for its addresses and records, which host code
# reading guest RAM uses too: constants only, open to every floor above the
# runtime.
set(VDL_GUEST_VOCABULARY guest/program_addresses.h guest/player_record.h)

# What each floor may include, itself included.
set(VDL_MAY_runtime runtime)
set(VDL_MAY_platform runtime platform)
set(VDL_MAY_rom runtime rom)
set(VDL_MAY_net runtime net)
set(VDL_MAY_link_chip runtime link_chip)
set(VDL_MAY_board_chips runtime link_chip board_chips)
set(VDL_MAY_sound runtime rom link_chip board_chips sound)
set(VDL_MAY_video runtime platform link_chip board_chips video)
set(VDL_MAY_guest runtime guest)
set(VDL_MAY_front runtime platform rom net link_chip board_chips sound video front)
set(VDL_MAY_board runtime platform rom net link_chip board_chips sound video guest front board)

# The floor of a file given relative to the source tree ("" for a file of
# no floor: tools, tests' own folders, system headers).
function(vdl_file_floor path out)
  set(floor "")
  if(path MATCHES "^core/testing/(board_wired\\.(h|cpp)|whole_run\\.h|link_pair\\.h)$")
    set(floor board)
  elseif(path MATCHES "^core/testing/")
    set(floor runtime)
  elseif(path MATCHES "^core/([a-z0-9_]+)\\.(h|cpp)$")
    set(name ${CMAKE_MATCH_1})
    if(name IN_LIST VDL_CORE_RUNTIME)
      set(floor runtime)
    elseif(name IN_LIST VDL_CORE_PLATFORM)
      set(floor platform)
    elseif(name IN_LIST VDL_CORE_BOARD_CHIPS)
      set(floor board_chips)
    elseif(name IN_LIST VDL_CORE_VIDEO)
      set(floor video)
    else()
      set(floor board)
    endif()
  elseif(path MATCHES "^guest/")
    set(floor guest)
  elseif(path MATCHES "^video/")
    set(floor video)
  elseif(path MATCHES "^sound/")
    set(floor sound)
  elseif(path MATCHES "^rom/")
    set(floor rom)
  elseif(path MATCHES "^net/")
    set(floor net)
  elseif(path MATCHES "^online/link_(chip|partner)\\.(h|cpp)$")
    set(floor link_chip)
  elseif(path MATCHES "^(vr|ui|online)/" OR path MATCHES "^tests/xr_runtime/")
    set(floor front)
  endif()
  set(${out} ${floor} PARENT_SCOPE)
endfunction()

# The project headers a file includes ("dir/name.h" forms), relative to the
# source tree.
function(vdl_file_includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(found)
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      list(APPEND found ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT VDL_SOURCE_DIR)
    get_filename_component(VDL_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
  endif()
  file(GLOB_RECURSE files RELATIVE ${VDL_SOURCE_DIR}
       ${VDL_SOURCE_DIR}/core/*.cpp ${VDL_SOURCE_DIR}/core/*.h ${VDL_SOURCE_DIR}/guest/*.cpp
       ${VDL_SOURCE_DIR}/guest/*.h ${VDL_SOURCE_DIR}/video/*.cpp ${VDL_SOURCE_DIR}/video/*.h
       ${VDL_SOURCE_DIR}/sound/*.cpp ${VDL_SOURCE_DIR}/sound/*.h ${VDL_SOURCE_DIR}/rom/*.cpp
       ${VDL_SOURCE_DIR}/rom/*.h ${VDL_SOURCE_DIR}/net/*.cpp ${VDL_SOURCE_DIR}/net/*.h
       ${VDL_SOURCE_DIR}/online/*.cpp ${VDL_SOURCE_DIR}/online/*.h ${VDL_SOURCE_DIR}/vr/*.cpp
       ${VDL_SOURCE_DIR}/vr/*.h ${VDL_SOURCE_DIR}/ui/*.cpp ${VDL_SOURCE_DIR}/ui/*.h)
  set(bad 0)
  set(checked 0)
  foreach(f IN LISTS files)
    # A test's floor is what it includes; the build links it accordingly.
    if(f MATCHES "/tests/" OR f MATCHES "^guest/testing/")
      continue()
    endif()
    vdl_file_floor(${f} floor)
    if(floor STREQUAL "")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    vdl_file_includes(${VDL_SOURCE_DIR}/${f} includes)
    foreach(inc IN LISTS includes)
      vdl_file_floor(${inc} to)
      if(to STREQUAL "" OR to IN_LIST VDL_MAY_${floor})
        continue()
      endif()
      if(inc IN_LIST VDL_GUEST_VOCABULARY AND NOT floor STREQUAL "runtime")
        continue()
      endif()
      message("${f} (${floor}) includes ${inc} (${to}), a floor it may not reach")
      math(EXPR bad "${bad} + 1")
    endforeach()
  endforeach()
  if(bad GREATER 0)
    message(FATAL_ERROR "${bad} includes reach up a floor")
  endif()
  message("floors: ${checked} files, every include within its floor or below")
endif()
cmake_policy(POP)
