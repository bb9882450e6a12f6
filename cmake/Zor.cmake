# Shared build helpers.

# One interface target so every Qt user compiles with the same definitions,
# which lets the precompiled headers be shared.
add_library(zor_qt INTERFACE)
target_link_libraries(zor_qt INTERFACE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Charts)
target_include_directories(zor_qt INTERFACE ${PROJECT_SOURCE_DIR})

# The precompiled header holds only what most files include (cmake/prefix.h):
# the standard containers, Qt's text, size, colour, font, image, widget and
# application. Whole-module headers (<QtWidgets>) make a header of 300 MB that
# every compile has to read, which costs more than it saves; files include the
# other Qt classes they use one by one.

# One precompiled header for every library, built once (the libraries share
# their compile flags through zor_qt, which makes the header reusable).
add_library(zor_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_stub.cpp)
target_link_libraries(zor_pch PRIVATE zor_qt)
target_precompile_headers(zor_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/prefix.h)
set_target_properties(zor_pch PROPERTIES EXCLUDE_FROM_ALL ON)
# clang writes the headers' times into the precompiled header, which keeps the
# compiler cache from ever reusing one.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(zor_pch PRIVATE -Xclang -fno-pch-timestamp)
endif()

# Unity build: a target's sources are compiled ZOR_UNITY_BATCH at a time, each
# batch as one file. Most of a file's cost is the part every file repeats
# (loading the precompiled header, parsing the Qt headers it adds), so batches
# cut the cold build by more than half; a small batch keeps the rebuild after
# a one-file change short. Names local to a file (anonymous namespace, static)
# share the batch with the other files' local names, so they must not collide.
option(ZOR_UNITY "Compile each target's sources in batches (unity build)" ON)
set(ZOR_UNITY_BATCH 8 CACHE STRING "Sources per batch of the unity build")

# zor_unity(TARGET): compile TARGET's sources in batches (when ZOR_UNITY is on).
function(zor_unity target)
  if(ZOR_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZOR_UNITY_BATCH})
  endif()
endfunction()

# The precompiled headers: the same list as cmake/prefix.h, built once and
# reused by every target. Measured cold on three idle cores, batches and all,
# they save about a tenth of the processor time (the libraries 177 against
# 218 CPU-s, the chart's tests 346 against 375). With ZOR_PCH off, every batch
# reads cmake/prefix.h first instead, so a file sees the same headers either way.
option(ZOR_PCH "Compile with the shared precompiled headers" ON)

# zor_use_pch(TARGET): compile TARGET (a Qt-using library) in batches, with
# the shared precompiled header.
function(zor_use_pch target)
  if(ZOR_PCH)
    target_precompile_headers(${target} REUSE_FROM zor_pch)
  else()
    target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/prefix.h)
  endif()
  zor_unity(${target})
endfunction()

# zor_sources(OUT DIR): every .cpp and .h below DIR except main.cpp files and
# the folders tests/, bench/ and the test programs' own testmain/. The
# folders are matched by the path below DIR only: the folders the project
# was cloned into never count.
function(zor_sources out dir)
  file(GLOB_RECURSE rel RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  list(FILTER rel EXCLUDE REGEX "(^|/)(tests|bench|testmain)/")
  list(FILTER rel EXCLUDE REGEX "(^|/)main\\.cpp$")
  list(TRANSFORM rel PREPEND ${dir}/)
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

# Test executables share one precompiled header.
add_library(zor_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_stub.cpp)
target_link_libraries(zor_test_pch PRIVATE zor_qt GTest::gtest)
target_precompile_headers(zor_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/prefix_test.h)
set_target_properties(zor_test_pch PROPERTIES EXCLUDE_FROM_ALL ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(zor_test_pch PRIVATE -Xclang -fno-pch-timestamp)
endif()

# A test's time limit bounds a hang; it is not a measure of speed. Every test
# has the same limit: ctest's default (DART_TESTING_TIMEOUT, written for ctest
# by include(CTest)), two minutes, for a test that takes under a quarter of
# that on an idle machine. scripts/test stretches it by the machine's pace at
# the start of the run (ctest --timeout); a build that runs several times
# slower (the sanitizers') multiplies it by ZOR_TIMEOUT_FACTOR. No test sets a
# limit of its own, which would keep it from either.
set(ZOR_TIMEOUT_FACTOR 1 CACHE STRING "Multiplies every test's time limit")
math(EXPR DART_TESTING_TIMEOUT "120 * ${ZOR_TIMEOUT_FACTOR}")

# zor_tests(DIR [NAME PROGRAM] [LABEL LABEL] [COST N] LIBS...): one test
# program, <folder>_tests (or PROGRAM), built from every DIR/*.cpp (the
# *_test.cpp files and their helpers), its tests labelled LABEL and costed N
# (ctest starts costly tests first until it has timed them) when given. ctest
# still runs each test case on its own, in a process of its own, headless, with
# its own settings folder, so the cases of several files never share state; one
# program per folder saves building and linking a program per file.
function(zor_tests dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;LABEL;COST" "")
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT tests)
    return()
  endif()
  get_filename_component(folder ${dir} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  set(exe ${folder}_tests)
  if(arg_NAME)
    set(exe ${arg_NAME})
  endif()
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${arg_UNPARSED_ARGUMENTS} zor_test_main zor_qt GTest::gtest GTest::gmock)
  # Tables of cases leave their trailing fields to the defaults.
  target_compile_options(${exe} PRIVATE -Wno-missing-field-initializers)
  if(ZOR_PCH)
    target_precompile_headers(${exe} REUSE_FROM zor_test_pch)
  else()
    target_compile_options(${exe} PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/prefix_test.h)
  endif()
  zor_unity(${exe})
  # One value per property: test discovery splits lists apart.
  set(properties ENVIRONMENT "ZOR_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
                 ENVIRONMENT_MODIFICATION "ZOR_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}")
  if(arg_LABEL)
    list(APPEND properties LABELS ${arg_LABEL})
  endif()
  if(arg_COST)
    list(APPEND properties COST ${arg_COST})
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# zor_benchmarks(DIR LIBS... [NEEDS TARGETS...]): one benchmark program per
# DIR/*.cpp, linked with LIBS; NEEDS names the libraries it loads by name.
# The programs are built with the rest, and each runs once, briefly, as a
# test of its own (label "bench"), so that a bench that no longer builds or
# runs fails the tests; its figures are not judged there. Run one by hand,
# on an optimised build, for its figures.
function(zor_benchmarks dir)
  if(NOT ZOR_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "NEEDS")
  file(GLOB benches CONFIGURE_DEPENDS ${dir}/*.cpp)
  get_filename_component(folder ${dir} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  foreach(b IN LISTS benches)
    get_filename_component(name ${b} NAME_WE)
    set(exe ${folder}_${name})
    add_executable(${exe} ${b})
    target_link_libraries(${exe} PRIVATE ${arg_UNPARSED_ARGUMENTS} zor_qt benchmark::benchmark)
    if(ZOR_PCH)
      target_precompile_headers(${exe} REUSE_FROM zor_pch)
    endif()
    if(arg_NEEDS)
      add_dependencies(${exe} ${arg_NEEDS})
    endif()
    add_test(NAME Bench.${exe} COMMAND ${exe} --benchmark_min_time=0.01)
    set_tests_properties(Bench.${exe} PROPERTIES LABELS bench ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
