# SPDX-License-Identifier: GPL-3.0-or-later
# One interface target carries the language standard, warnings and Qt safety
# defines for every target of the project.
add_library(quorv_common INTERFACE)
target_compile_features(quorv_common INTERFACE cxx_std_20)
target_compile_options(quorv_common INTERFACE -Wall -Wextra)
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
