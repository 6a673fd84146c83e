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

# velorin_add_test(<name> SOURCES ... [LINK ...] [XVFB] [LABELS ...] [TIMEOUT s])
# A GoogleTest program run by CTest. Widget tests use the offscreen platform;
# XVFB tests (OpenGL) run under xvfb-run on the xcb platform.
function(velorin_add_test name)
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
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${platform};VELORIN_BUILD_DIR=${CMAKE_BINARY_DIR};VELORIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT ${ARG_TIMEOUT})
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
