# Resources of the Windows executables: the version record, the icon and the
# application manifest. A small host program (built here with the build
# machine's own compiler, since it runs during the build) writes them from
# common/version.h (made from common/programs.txt) and common/icon.cpp.

find_program(HOST_CXX NAMES c++ g++ REQUIRED
             DOC "C++ compiler of the build machine, for the resource generator")

set(WINDOWS_RESOURCE_DIR ${PROJECT_BINARY_DIR}/resources)
set(WINDOWS_RESOURCE_GENERATOR ${WINDOWS_RESOURCE_DIR}/make_resources)
add_custom_command(
  OUTPUT ${WINDOWS_RESOURCE_GENERATOR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WINDOWS_RESOURCE_DIR}
  COMMAND ${HOST_CXX} -std=c++20 ${PROJECT_WARNING_FLAGS} -I${PROJECT_SOURCE_DIR} -I${GENERATED_INCLUDE_DIR}
          ${PROJECT_SOURCE_DIR}/platform/win32/resources/make_resources.cpp
          ${PROJECT_SOURCE_DIR}/common/icon.cpp -o ${WINDOWS_RESOURCE_GENERATOR}
  DEPENDS ${PROJECT_SOURCE_DIR}/platform/win32/resources/make_resources.cpp
          ${PROJECT_SOURCE_DIR}/platform/win32/resources/resource_ids.h
          ${PROJECT_SOURCE_DIR}/common/icon.cpp
          ${PROJECT_SOURCE_DIR}/common/icon.h
          ${GENERATED_INCLUDE_DIR}/common/version.h
  COMMENT "Building the resource generator with the host compiler"
  VERBATIM)
add_custom_target(windows_resource_generator DEPENDS ${WINDOWS_RESOURCE_GENERATOR})

# windows_executable(TARGET PROGRAM [SAVER NAME]): makes TARGET a GUI program
# (no console window) carrying PROGRAM's version record, the icon and the
# manifest; with SAVER, the screen saver NAME.scr: its version record names
# that file and its string table the saver. Each target has its resources
# made in a folder of its own.
function(windows_executable target program)
  cmake_parse_arguments(EXECUTABLE "" "SAVER" "" ${ARGN})
  set(dir ${WINDOWS_RESOURCE_DIR}/${target})
  add_custom_command(
    OUTPUT ${dir}/${program}.rc ${dir}/${program}.ico ${dir}/${program}.manifest
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${WINDOWS_RESOURCE_GENERATOR} ${program} ${dir} ${EXECUTABLE_SAVER}
    DEPENDS ${WINDOWS_RESOURCE_GENERATOR}
    COMMENT "Writing the resources of ${program}"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${program}.rc)
  add_dependencies(${target} windows_resource_generator)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
