# cumbre_library(NAME SOURCES... [DEPS targets...]): one library per source folder.
function(cumbre_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder of headers only, so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  if(CUMBRE_ENGINE_FLAGS AND name MATCHES "^engine_")
    separate_arguments(flags UNIX_COMMAND "${CUMBRE_ENGINE_FLAGS}")
    target_compile_options(${name} PRIVATE ${flags})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The longest test programs and about how many seconds each runs in the sanitizer build on one
# core: CTest starts them first, so that on a machine of few cores none of them is left to run
# alone at the end (a fresh build has no timings of CTest's own yet).
set(CUMBRE_LONG_TESTS test_app=130 test_app_races=95 test_creatures=60 test_world=35 test_train=30
    test_player=25)

# cumbre_test(NAME SOURCES... DEPS targets...): one GoogleTest program, its cases discovered by CTest
# when the tests run (listing them at build time would start every program once per build).
function(cumbre_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()  # no tests in this folder yet
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE CUMBRE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(CUMBRE_TEST_PER_PROGRAM)
    # One CTest test per program, all its cases in one process: a sanitizer process per case
    # spends most of its time starting up.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "CUMBRE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(CUMBRE_SANITIZE)
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=${CUMBRE_ASAN_OPTIONS}")
    endif()
    list(FILTER CUMBRE_LONG_TESTS INCLUDE REGEX "^${name}=")
    if(CUMBRE_LONG_TESTS)
      string(REPLACE "${name}=" "" seconds "${CUMBRE_LONG_TESTS}")
      set_tests_properties(${name} PROPERTIES COST ${seconds})
    endif()
    return()
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "CUMBRE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# cumbre_bench(NAME SOURCES... DEPS targets...): one Google Benchmark program.
function(cumbre_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE CUMBRE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
