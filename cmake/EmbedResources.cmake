# corvala_embed_resources(<target> <folder>)
# Every file <folder>/<TYPE>/<id>.<ext> becomes a generated source in the build tree that
# carries the file's bytes and registers them with win::RegisterResource at static
# initialisation. The bytes come in through the assembler's .incbin, so a large picture costs
# no huge array literal; the object is rebuilt whenever the file changes.
set(CORVALA_RESOURCE_TYPES ICON CURSOR BITMAP BINARY)

function(corvala_embed_resources target folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  list(SORT files)
  set(seen)
  foreach(rel ${files})
    if(NOT rel MATCHES "^([A-Z]+)/([0-9]+)\\.[A-Za-z0-9]+$")
      message(FATAL_ERROR "Resource file ${folder}/${rel} is not named <TYPE>/<id>.<ext>")
    endif()
    set(type ${CMAKE_MATCH_1})
    # Leading zeros would make an octal literal in C++.
    math(EXPR id "${CMAKE_MATCH_2} + 0")
    if(NOT type IN_LIST CORVALA_RESOURCE_TYPES)
      message(FATAL_ERROR "Resource file ${folder}/${rel}: unknown type ${type} (known: ${CORVALA_RESOURCE_TYPES})")
    endif()
    if("${type}/${id}" IN_LIST seen)
      message(FATAL_ERROR "Resource ${type} ${id} is given by more than one file in ${folder}/${type}")
    endif()
    list(APPEND seen "${type}/${id}")

    set(path ${folder}/${rel})
    # The path sits in an assembler string inside a C++ string: escape for both.
    string(REPLACE "\\" "\\\\\\\\" escaped "${path}")
    string(REPLACE "\"" "\\\\\\\"" escaped "${escaped}")
    set(symbol corvala_resource_${type}_${id})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/resources/${type}_${id}.cpp)
    file(CONFIGURE OUTPUT ${source} @ONLY CONTENT [=[
// Generated from @rel@ by cmake/EmbedResources.cmake; edit the picture, not this file.
#include <cstdint>

#include "win/Resources.h"

__asm__(
    ".pushsection .rodata\n"
    ".balign 16\n"
    ".globl @symbol@\n"
    ".hidden @symbol@\n"
    ".type @symbol@, %object\n"
    "@symbol@:\n"
    ".incbin \"@escaped@\"\n"
    ".L@symbol@_end:\n"
    ".size @symbol@, .L@symbol@_end - @symbol@\n"
    ".balign 8\n"
    ".globl @symbol@_size\n"
    ".hidden @symbol@_size\n"
    ".type @symbol@_size, %object\n"
    ".size @symbol@_size, 8\n"
    "@symbol@_size:\n"
    ".8byte .L@symbol@_end - @symbol@\n"
    ".popsection\n");

extern "C" const unsigned char @symbol@[];
extern "C" const std::uint64_t @symbol@_size;

namespace {
[[maybe_unused]] const bool kRegistered =
    (win::RegisterResource("@type@", @id@, @symbol@, static_cast<size_t>(@symbol@_size)), true);
}  // namespace
]=])
    set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${path})
    target_sources(${target} PRIVATE ${source})
  endforeach()
endfunction()
