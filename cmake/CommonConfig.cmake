# Settings every target of the project shares: language level, warnings and Qt strictness.
add_library(stocksplit_common INTERFACE)
target_compile_features(stocksplit_common INTERFACE cxx_std_20)
target_compile_options(stocksplit_common INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
target_compile_definitions(stocksplit_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_USE_QSTRINGBUILDER
    # No API that Qt 6.4, the oldest Qt we build against, already calls deprecated. Qt 6.5 renamed the switch to
    # _UP_TO; 6.4 reads only _BEFORE, so both are set.
    QT_DISABLE_DEPRECATED_UP_TO=0x060400
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    STOCKSPLIT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    STOCKSPLIT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    STOCKSPLIT_VERSION_PATCH=${PROJECT_VERSION_PATCH})
if(STOCKSPLIT_WERROR)
    target_compile_options(stocksplit_common INTERFACE -Werror)
endif()
# The hardening Debian 12 builds its packages with (what `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags`
# gives): format checks, the stack protector, fortified library calls, and a read-only relocation table bound at
# start (relro, bindnow); the compiler makes position-independent executables by default. Fortified calls need an
# optimised build, and the sanitizers and the fuzzer check memory their own way.
if(STOCKSPLIT_HARDENING AND NOT STOCKSPLIT_SANITIZE AND NOT STOCKSPLIT_BUILD_FUZZ)
    target_compile_options(stocksplit_common INTERFACE -fstack-protector-strong -Wformat -Werror=format-security
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
    target_link_options(stocksplit_common INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
if(STOCKSPLIT_SANITIZE)
    target_compile_options(stocksplit_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                       -fno-sanitize-recover=undefined)
    target_link_options(stocksplit_common INTERFACE -fsanitize=address,undefined)
endif()

if(STOCKSPLIT_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets need clang with libFuzzer; configure with the fuzz preset.")
    endif()
    # Every library is instrumented for the fuzzer's coverage, so it learns from the code under test, not only from
    # the small target around it.
    target_compile_options(stocksplit_common INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Widget tests and anything else that opens a window run without a display.
set(STOCKSPLIT_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
if(STOCKSPLIT_SANITIZE)
    # Leaks of the system's own libraries, which a program on a real desktop loads and cannot free, are not ours.
    list(APPEND STOCKSPLIT_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
endif()
