# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack before it packs the staged files: strips every ELF file as
# dh_strip does (no debugging symbols, no .comment or .note sections).
find_program(QUORV_STRIP NAMES strip REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(
            COMMAND ${QUORV_STRIP} --remove-section=.comment --remove-section=.note
                    --strip-unneeded "${file}"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "strip failed on ${file}")
        endif()
    endif()
endforeach()
