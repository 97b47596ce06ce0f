# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the dynamic list (ld --dynamic-list) of the symbols that a module
# leaves undefined: the program links it to export, of its own symbols, just
# those that the module takes from it.
#   cmake -DNM=nm -DMODULE=FILE -DOUT=FILE -P DynamicList.cmake
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE}
    OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" lines "${listing}")
set(text "{\n")
foreach(line IN LISTS lines)
    string(STRIP "${line}" symbol)
    string(REGEX REPLACE "@.*" "" symbol "${symbol}")
    if(NOT symbol STREQUAL "" AND NOT symbol STREQUAL "U" AND NOT symbol STREQUAL "w")
        string(APPEND text "    ${symbol};\n")
    endif()
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
