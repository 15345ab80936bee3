# Block codecs of the compression interface: LZ4 from liblz4, and the LZMA SDK, which Debian ships as C
# sources in lzma-dev. The SDK is built here: its decoder into the engine, its encoder only into the
# tools and tests that write LZMA data. Its headers are included as <lzma/LzmaDec.h>; the folder is
# never put on the include path, since xz's headers live there too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLIMO_LZ4 REQUIRED IMPORTED_TARGET liblz4)

find_file(PLIMO_LZMA_DEC_SOURCE lzma/LzmaDec.c REQUIRED)
get_filename_component(PLIMO_LZMA_SDK_DIR ${PLIMO_LZMA_DEC_SOURCE} DIRECTORY)

if(NOT TARGET PlimoLzmaDecoder)
    add_library(PlimoLzmaDecoder STATIC ${PLIMO_LZMA_SDK_DIR}/LzmaDec.c)
    # Third-party code: its warnings are not ours to fix.
    target_compile_options(PlimoLzmaDecoder PRIVATE -w)

    add_library(PlimoLzmaEncoder STATIC ${PLIMO_LZMA_SDK_DIR}/LzmaEnc.c ${PLIMO_LZMA_SDK_DIR}/LzFind.c)
    target_compile_definitions(PlimoLzmaEncoder PRIVATE _7ZIP_ST)
    target_compile_options(PlimoLzmaEncoder PRIVATE -w)
    # The encoder only writes test data and sample archives: in sanitizer builds it is built optimised
    # and uninstrumented, since under the sanitizers it took most of the archive tests' time.
    if(PLIMO_SANITIZE)
        target_compile_options(PlimoLzmaEncoder PRIVATE -O2 -fno-sanitize=all)
        if(PLIMO_BUILD_FUZZERS)
            target_compile_options(PlimoLzmaEncoder PRIVATE -fno-sanitize=fuzzer-no-link)
        endif()
    endif()
endif()
