# The build must not depend on the folders the project was cloned into: a
# copy of the project below folders named tests, bench and testmain, and one
# with a space, configures to the same targets with the same sources as the
# project where it stands. Configuration only; nothing is built.
#
#   cmake -DZOR_SOURCE=<project> -DWORK=<scratch folder> -DGENERATOR=Ninja
#         -DCXX=<compiler> -P cmake/check_clone_path.cmake

foreach(var ZOR_SOURCE WORK GENERATOR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(odd "${WORK}/tests/bench/testmain/my projects/zorvane")
# Both builds stand beside their sources, so that the generated files are
# named alike.
set(oddBuild "${WORK}/tests/bench/testmain/my projects/build")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${odd}")
# What configuration reads: the top files and the project's folders.
file(GLOB top LIST_DIRECTORIES false "${ZOR_SOURCE}/*.txt")
file(COPY ${top} DESTINATION "${odd}")
foreach(dir cmake fuzz platform wexlib zorlib vantor varnix wextn zorvane)
  file(COPY "${ZOR_SOURCE}/${dir}" DESTINATION "${odd}")
endforeach()

# zor_configure(SOURCE BUILD): configures SOURCE into BUILD, asking for the
# code model.
function(zor_configure source build)
  file(MAKE_DIRECTORY "${build}/.cmake/api/v1/query")
  file(TOUCH "${build}/.cmake/api/v1/query/codemodel-v2")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
            "-DCMAKE_CXX_COMPILER=${CXX}" -DCMAKE_BUILD_TYPE=Test -DZOR_CCACHE=OFF
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Configuring ${source} failed:\n${out}")
  endif()
endfunction()

# zor_target_sources(SOURCE BUILD OUT): "target: source" lines of every
# target, its sources named inside the project or the build folder.
function(zor_target_sources source build out)
  file(GLOB index "${build}/.cmake/api/v1/reply/index-*.json")
  file(READ "${index}" json)
  string(JSON model GET "${json}" reply codemodel-v2 jsonFile)
  set(reply "${build}/.cmake/api/v1/reply")
  file(READ "${reply}/${model}" json)
  string(JSON targets GET "${json}" configurations 0 targets)
  string(JSON count LENGTH "${targets}")
  set(lines "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${targets}" ${i} name)
    string(JSON file GET "${targets}" ${i} jsonFile)
    file(READ "${reply}/${file}" target)
    string(JSON sources ERROR_VARIABLE none GET "${target}" sources)
    if(none)
      continue()
    endif()
    string(JSON n LENGTH "${sources}")
    if(n EQUAL 0)
      continue()
    endif()
    math(EXPR lastSource "${n} - 1")
    foreach(j RANGE ${lastSource})
      string(JSON path GET "${sources}" ${j} path)
      # Named from the project when inside it, else whole.
      if(NOT IS_ABSOLUTE "${path}")
        set(path "${source}/${path}")
      endif()
      string(REPLACE "${build}/" "<build>/" path "${path}")
      string(REPLACE "${source}/" "<source>/" path "${path}")
      list(APPEND lines "${name}: ${path}")
    endforeach()
  endforeach()
  list(SORT lines)
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

zor_configure("${ZOR_SOURCE}" "${WORK}/usual")
zor_configure("${odd}" "${oddBuild}")
zor_target_sources("${ZOR_SOURCE}" "${WORK}/usual" usual)
zor_target_sources("${odd}" "${oddBuild}" moved)

foreach(library zorplatform vantor wexlib zorlib varnix wextn zorvanecore)
  set(some ${usual})
  list(FILTER some INCLUDE REGEX "^${library}: <source>/")
  if(NOT some)
    message(FATAL_ERROR "${library} has no sources")
  endif()
endforeach()
if(NOT usual STREQUAL moved)
  set(onlyUsual ${usual})
  list(REMOVE_ITEM onlyUsual ${moved})
  set(onlyMoved ${moved})
  list(REMOVE_ITEM onlyMoved ${usual})
  list(JOIN onlyUsual "\n  " a)
  list(JOIN onlyMoved "\n  " b)
  message(FATAL_ERROR "Cloned below tests/bench/testmain, the targets' sources differ.\n"
                      "Only where the project stands:\n  ${a}\nOnly in the moved copy:\n  ${b}")
endif()
list(LENGTH usual n)
message(STATUS "The same ${n} sources in both places")
file(REMOVE_RECURSE "${WORK}")
