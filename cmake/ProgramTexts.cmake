# Reads common/programs.txt, the one place the programs' texts are kept, into
# variables named after its keys: "velorin.product_name = Velorin 1.0" sets
# TEXT_velorin_product_name. A change to the file configures the build anew.
# Headers made from them go under GENERATED_INCLUDE_DIR.

set(GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)

set(PROGRAM_TEXTS_FILE ${PROJECT_SOURCE_DIR}/common/programs.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROGRAM_TEXTS_FILE})
file(STRINGS ${PROGRAM_TEXTS_FILE} program_text_lines REGEX "^[a-z_.]+ = ")
foreach(line IN LISTS program_text_lines)
  string(REGEX MATCH "^([a-z_.]+) = (.+)$" _ "${line}")
  string(REPLACE "." "_" key "${CMAKE_MATCH_1}")
  set(TEXT_${key} "${CMAKE_MATCH_2}")
endforeach()

# program_text(OUT KEY): OUT := the text of KEY, or stop when it is missing.
function(program_text out key)
  string(REPLACE "." "_" name "${key}")
  if(NOT DEFINED TEXT_${name})
    message(FATAL_ERROR "${PROGRAM_TEXTS_FILE}: no ${key}")
  endif()
  set(${out} "${TEXT_${name}}" PARENT_SCOPE)
endfunction()
