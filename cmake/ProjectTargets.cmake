# Helpers every folder uses, so warnings and layout stay uniform.

# ha_warnings(target): the warning set for the project's own code.
function(ha_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# ha_library(name SOURCES ... DEPS ...): a static library of the project's own
# code. Include paths are rooted at the repository, so headers are included as
# "engine/core/world.h", "toolbox/events/event_bus.h", ...
function(ha_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  ha_warnings(${name})
endfunction()

# ha_test(name SOURCES ... DEPS ... [ENV ...]): one GoogleTest binary, each
# test case registered with ctest. Tests run from the repository root so that
# assets/ is found the way the game finds it.
function(ha_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  ha_warnings(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "HA_ASSETS=${PROJECT_SOURCE_DIR}/assets;${ARG_ENV}")
endfunction()

# ha_bench(name SOURCES ... DEPS ...): a Google Benchmark program.
function(ha_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  ha_warnings(${name})
endfunction()

# ha_fuzz(name SOURCES ... DEPS ...): a libFuzzer target (clang; the fuzz
# preset compiles everything with -fsanitize=fuzzer-no-link, this links the
# fuzzer's main).
function(ha_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  ha_warnings(${name})
endfunction()

# ha_subdirectories(a b c ...): adds each listed folder that has a CMakeLists.txt.
macro(ha_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()
