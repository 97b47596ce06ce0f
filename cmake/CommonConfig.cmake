# SPDX-License-Identifier: GPL-3.0-or-later
# One interface target carries the language standard, warnings and Qt safety
# defines for every target of the project.
add_library(quorv_common INTERFACE)
target_compile_features(quorv_common INTERFACE cxx_std_20)
# A dropped Result is an error, not a warning.
target_compile_options(quorv_common INTERFACE -Wall -Wextra -Werror=unused-result -Werror=switch)
target_compile_definitions(quorv_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS)

if(QUORV_SANITIZE)
    target_compile_options(quorv_common INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(quorv_common INTERFACE -fsanitize=address,undefined)
endif()

if(QUORV_FUZZ)
    # Libraries are instrumented for coverage; the fuzz targets add the driver.
    target_compile_options(quorv_common INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(quorv_common INTERFACE -fsanitize=address,undefined)
endif()

# The hardening of Debian's dpkg-buildflags (hardening=+all): fortified
# functions, stack protector and clash protection, control-flow protection,
# full RELRO with immediate binding, position-independent executables. Qt's
# targets compile with -fPIC, which a PIE link takes.
option(QUORV_HARDEN "Build with the hardening flags of Debian's packages" ON)
if(QUORV_HARDEN AND NOT QUORV_SANITIZE AND NOT QUORV_FUZZ)
    target_compile_options(quorv_common INTERFACE
        -fstack-protector-strong -fstack-clash-protection -fcf-protection
        -Wformat -Werror=format-security
        $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
    target_link_options(quorv_common INTERFACE
        -Wl,-z,relro -Wl,-z,now
        $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>)
endif()
