# Helpers shared by every directory of the build.
include(GNUInstallDirs)

# velorin_add_library(<target> SOURCES ... [HEADERS ...] [LINK ...] [INCLUDE ...])
# A shared library named exactly <target> (lib… prefix included in the name),
# written to <build>/lib and installed with its public headers under include/.
function(velorin_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;LINK;INCLUDE" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES} ${ARG_HEADERS})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  foreach(inc ${ARG_INCLUDE})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${inc}>)
  endforeach()
  if(ARG_LINK)
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
  endif()
  install(TARGETS ${target}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(ARG_HEADERS)
    install(FILES ${ARG_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endif()
endfunction()

# Each test program's own home (see velorin_add_test), emptied by CTest before
# the tests run.
set(VELORIN_TEST_HOMES ${CMAKE_BINARY_DIR}/tests/homes)
# What a desktop session may set that changes how widgets are scaled, drawn
# or fed keys; unset for every test program.
set(VELORIN_TEST_UNSET
  QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING
  QT_SCALE_FACTOR_ROUNDING_POLICY QT_DEVICE_PIXEL_RATIO QT_USE_PHYSICAL_DPI QT_FONT_DPI
  QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_IM_MODULE XMODIFIERS
  XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION)

# velorin_add_test(<name> SOURCES ... [LINK ...] [XVFB] [LABELS ...] [TIMEOUT s])
# A GoogleTest program run by CTest. Widget tests use the offscreen platform;
# XVFB tests (OpenGL) run under xvfb-run on the xcb platform. Each program
# runs with a home, configuration, cache, data and runtime folder of its own
# and without the desktop's scaling, theme and input settings; it inherits
# the locale and the time zone.
function(velorin_add_test name)
  if(CMAKE_VERSION VERSION_LESS 3.22)
    message(FATAL_ERROR "The tests need CMake 3.22 or later (ENVIRONMENT_MODIFICATION).")
  endif()
  cmake_parse_arguments(ARG "XVFB" "TIMEOUT" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LINK})
  if(ARG_XVFB)
    add_test(NAME ${name} COMMAND xvfb-run -a $<TARGET_FILE:${name}>)
    set(platform "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(platform "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(home ${VELORIN_TEST_HOMES}/${name})
  set(unset ${VELORIN_TEST_UNSET})
  list(TRANSFORM unset APPEND "=unset:")
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${platform};VELORIN_BUILD_DIR=${CMAKE_BINARY_DIR};VELORIN_SOURCE_DIR=${CMAKE_SOURCE_DIR};HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;XDG_DATA_HOME=${home}/.local/share;XDG_RUNTIME_DIR=${home}/runtime"
    ENVIRONMENT_MODIFICATION "${unset}"
    FIXTURES_REQUIRED velorinTestHomes
    TIMEOUT ${ARG_TIMEOUT})
  set_property(GLOBAL APPEND PROPERTY VELORIN_TESTS ${name})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# velorin_add_benchmark(<name> SOURCES ... [LINK ...]): built, never run by CI.
function(velorin_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LINK})
endfunction()

# Sub-directories of tests/ and bench/ each own their CMakeLists.txt.
function(velorin_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# velorin_add_plugin(<ProcessClass> SOURCES ... [LINK ...])
# The process plug-in lib<ProcessClass>Plugin, a Qt plug-in module written to
# <build>/plugins and installed to plugins/ beside bin/.
function(velorin_add_plugin process)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  set(target lib${process}Plugin)
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${VELORIN_PLUGIN_OUTPUT_DIRECTORY}
    INSTALL_RPATH "$ORIGIN/../lib")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE velorinPluginFrame ${ARG_LINK})
  install(TARGETS ${target} LIBRARY DESTINATION plugins)
endfunction()
