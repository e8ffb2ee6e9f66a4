# Resources in the standard compiled form (.res), linked into executables as data.
#
# radiolet_compile_resources(TARGET name RC file.rc OUTPUT file.res
#                            [INCLUDE_DIRS dir...] [DEPENDS file...])
#   Compiles the script with binutils' windres, using the host's C preprocessor (the script may
#   include platform/styles.h and ui/resource.h), reading it as UTF-8. Makes the custom target
#   `name` that builds the .res file.
#
# radiolet_link_resources(target [RESOURCES name])
#   Links the .res file made by the custom target `name` (radiolet_resources by default) into
#   `target`: an assembler file places its bytes in the section radiolet_res, whose bounds the
#   linker gives as __start_radiolet_res and __stop_radiolet_res, where the platform's
#   resource calls find them. Callable from any directory, before or after the resources are
#   declared.

find_program(RADIOLET_WINDRES x86_64-w64-mingw32-windres REQUIRED)
find_program(RADIOLET_RC_PREPROCESSOR cpp REQUIRED)

function(radiolet_compile_resources)
  cmake_parse_arguments(R "" "TARGET;RC;OUTPUT" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT R_TARGET OR NOT R_RC OR NOT R_OUTPUT)
    message(FATAL_ERROR "radiolet_compile_resources needs TARGET, RC and OUTPUT")
  endif()
  get_filename_component(out_dir ${R_OUTPUT} DIRECTORY)
  file(MAKE_DIRECTORY ${out_dir})
  set(includes)
  foreach(dir IN LISTS R_INCLUDE_DIRS)
    list(APPEND includes --include-dir=${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${R_OUTPUT}
    COMMAND ${RADIOLET_WINDRES}
            --preprocessor=${RADIOLET_RC_PREPROCESSOR}
            --preprocessor-arg=-DRC_INVOKED
            ${includes}
            --codepage=65001
            --input-format=rc --output-format=res
            -o ${R_OUTPUT} ${R_RC}
    DEPENDS ${R_RC} ${R_DEPENDS}
    COMMENT "Compiling resources ${R_RC}"
    VERBATIM)
  add_custom_target(${R_TARGET} ALL DEPENDS ${R_OUTPUT})
  set_target_properties(${R_TARGET} PROPERTIES RADIOLET_RES_FILE ${R_OUTPUT})
endfunction()

function(radiolet_link_resources target)
  cmake_parse_arguments(L "" "RESOURCES" "" ${ARGN})
  if(NOT L_RESOURCES)
    set(L_RESOURCES radiolet_resources)
  endif()
  # Each set of resources has its .res file at a fixed place, so this works whatever the order
  # in which directories are read.
  set(res ${CMAKE_BINARY_DIR}/resources/${L_RESOURCES}.res)
  set(asm ${CMAKE_BINARY_DIR}/resources/${L_RESOURCES}.S)
  file(CONFIGURE OUTPUT ${asm} CONTENT [=[
/* Generated: the compiled resources as read-only data in the section radiolet_res. */
    .section radiolet_res, "a"
    .balign 16
    .incbin "@res@"
    .section .note.GNU-stack, "", @progbits
]=] @ONLY)
  target_sources(${target} PRIVATE ${asm})
  set_source_files_properties(${asm} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${res})
  add_dependencies(${target} ${L_RESOURCES})
endfunction()
