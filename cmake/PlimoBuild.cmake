# Build settings shared by every target: language level, warnings, sanitizers, ccache and the
# helpers that turn a subsystem folder into a library and a test executable.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Release optimises at -O2, as distributions build their packages: -O3 took a fifth more compile time on
# the jumbo units, the largest share of a cold CI run.
foreach(lang C CXX)
    string(REPLACE "-O3" "-O2" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
endforeach()

set(PLIMO_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address,undefined or thread")
option(PLIMO_SYSTEM_HEAP "Serve every memory label from the system heap so that sanitizers see each block" OFF)
option(PLIMO_BUILD_TESTS "Build the test executables" ON)
option(PLIMO_BUILD_BENCHMARKS "Build the benchmark programs" ON)
option(PLIMO_BUILD_FUZZERS "Build the libFuzzer targets (clang only; combine with PLIMO_SANITIZE)" OFF)

# Paths under the source root are hashed relative to it and the working directory is left out, so every
# clone of the repository (each CI run is a fresh one) shares one compiler cache.
find_program(PLIMO_CCACHE ccache)
if(PLIMO_CCACHE)
    set(plimo_ccache_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
        ${PLIMO_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${plimo_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${plimo_ccache_launcher})
endif()

add_compile_options(-Wall -Wextra -mcx16)
# A jumbo build includes every source into a combined unit, so g++ takes each file's anonymous-namespace
# types for a header's and warns on every test fixture; the sources themselves are fine.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

if(PLIMO_BUILD_FUZZERS)
    # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_custom_target(fuzzers)
endif()

if(PLIMO_SANITIZE)
    add_compile_options(-fsanitize=${PLIMO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${PLIMO_SANITIZE})
    # Line tables are all a sanitizer report needs (function, file and line of every frame, inlined ones
    # too); full debug info makes objects several times larger and links slower.
    option(PLIMO_SANITIZE_FULL_DEBUG_INFO "Full debug info in sanitizer builds (else line tables only)" OFF)
    if(NOT PLIMO_SANITIZE_FULL_DEBUG_INFO)
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gline-tables-only>)
        else()
            add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
        endif()
    endif()
endif()

# The LLVM linker, when installed, links the large sanitized programs in a fraction of the time.
option(PLIMO_USE_LLD "Link with lld when the compiler can" ON)
if(PLIMO_USE_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld PLIMO_HAVE_LLD)
    if(PLIMO_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# The ThreadSanitizer build runs only the cases labelled "threads" (see plimo_label_tests), so by default
# its test programs are built from only the test sources that hold such cases, and the support sources.
if(PLIMO_SANITIZE STREQUAL "thread")
    set(threaded_only_default ON)
else()
    set(threaded_only_default OFF)
endif()
option(PLIMO_THREADED_TESTS_ONLY "Build test programs with threaded cases from only the sources holding them"
    ${threaded_only_default})

find_package(Threads REQUIRED)
if(PLIMO_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

# plimo_add_subsystem(<target> [FOLDERS <subfolders...>] [EXCLUDE_FOLDERS <subfolders...>]
#                     [DEPENDS <libraries...>]): one static library from every source of the calling
# folder (or only of the named subfolders, or all but the excluded ones) except its Tests/, Testing/
# and fuzz targets; headers are included by their path from the repository root. A folder with no
# sources yet still gives a (empty) library.
function(plimo_add_subsystem target)
    cmake_parse_arguments(ARG "" "" "DEPENDS;FOLDERS;EXCLUDE_FOLDERS" ${ARGN})
    set(roots ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_FOLDERS)
        list(TRANSFORM ARG_FOLDERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE roots)
    endif()
    set(sources)
    foreach(root ${roots})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.c)
        list(APPEND sources ${found})
    endforeach()
    foreach(excluded ${ARG_EXCLUDE_FOLDERS})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${excluded}/")
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/Tests/")
    list(FILTER sources EXCLUDE REGEX "/Testing/")
    list(FILTER sources EXCLUDE REGEX "Fuzzer\\.cpp$")
    if(NOT sources)
        set(empty ${CMAKE_CURRENT_BINARY_DIR}/${target}Empty.cpp)
        file(WRITE ${empty} "// ${target} has no sources yet.\n")
        set(sources ${empty})
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} Threads::Threads)
    set_property(GLOBAL APPEND PROPERTY PLIMO_ENGINE_LIBRARIES ${target})
    if(PLIMO_SYSTEM_HEAP)
        target_compile_definitions(${target} PUBLIC PLIMO_SYSTEM_HEAP=1)
    endif()
endfunction()

# plimo_add_fuzzers(<libraries...>): each Tests/<Name>Fuzzer.cpp becomes a libFuzzer target, and a
# Tests/<Name>FuzzerSeeds.cpp beside it a program that writes its seed inputs into the folder named
# by its one argument (Tools/run-fuzzers.sh runs both).
function(plimo_add_fuzzers)
    if(NOT PLIMO_BUILD_FUZZERS)
        return()
    endif()
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*Fuzzer.cpp)
    foreach(source ${fuzzers})
        get_filename_component(name ${source} NAME_WE)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE ${ARGN})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzzers ${name})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/${name}Seeds.cpp)
            add_executable(${name}Seeds ${CMAKE_CURRENT_SOURCE_DIR}/Tests/${name}Seeds.cpp)
            target_link_libraries(${name}Seeds PRIVATE ${ARGN})
            add_dependencies(fuzzers ${name}Seeds)
        endif()
    endforeach()
endfunction()

# plimo_gtest_patterns_regex(<out> <patterns...>): gtest filter patterns ('*' any text, '?' one
# character) as one anchored regular expression matching any of them.
function(plimo_gtest_patterns_regex out)
    set(alternatives)
    foreach(pattern ${ARGN})
        string(REGEX REPLACE "([][.+^$|(){}\\\\])" "\\\\\\1" pattern "${pattern}")
        string(REPLACE "*" ".*" pattern "${pattern}")
        string(REPLACE "?" "." pattern "${pattern}")
        list(APPEND alternatives "${pattern}")
    endforeach()
    list(JOIN alternatives "|" joined)
    set(${out} "^(${joined})$" PARENT_SCOPE)
endfunction()

# Labels that pick a subset of a test program's cases, by gtest filter patterns (a leading '-' excludes):
#   threads  the cases with threads, locks, lock-free containers and jobs, run again under
#            ThreadSanitizer (Tools/test.sh builds the target threaded-tests and runs this label);
#   slow     long stress loops (every case named *Stress*, and those named): they start first and
#            get a longer timeout;
#   release  drawn and long played cases whose faults are pixels, sound and flow: they run in the
#            Release stage only, their native paths being the sanitized stage's through the unit
#            programs and the headless player cases of the same scenes (Tools/test.sh);
#   one-process  cases that share one run, made by whichever of them runs first in the process:
#            Tools/run-tests.py keeps them in one shard.
# The labels are set when CTest reads the discovered cases, so new cases matching a pattern join.
set(PLIMO_TEST_TIMEOUT 300)
set(PLIMO_SLOW_TEST_TIMEOUT 900)
if(PLIMO_BUILD_TESTS)
    add_custom_target(threaded-tests)
endif()

# The leak checker's options for processes on Mesa: its stack tracer now and then crashes at exit on the
# driver's dynamic thread-local storage, so that is not scanned (which can only report more), and the
# driver's and the loader's own leftovers are suppressed. Cases whose names say they draw on Mesa get them
# (below); tests that start the player on Mesa pass them on.
set(PLIMO_LSAN_MESA_OPTIONS "use_tls=0:suppressions=${PROJECT_SOURCE_DIR}/Tools/Sanitizers/lsan-mesa.supp")
set(PLIMO_MESA_TEST_REGEX "Mesa|GLES|GLContext|Golden")

function(plimo_label_tests target)
    cmake_parse_arguments(ARG "" "" "THREAD_TESTS;SLOW_TESTS;RELEASE_TESTS;ONE_PROCESS_TESTS" ${ARGN})
    # CTest reads this file with the old policies: plain if/foreach/list only.
    set(script "# Labels for the cases of ${target}, read after its discovered cases.\n")
    string(APPEND script "foreach(test IN LISTS ${target}_TESTS)\n    set(labels)\n")
    foreach(label threads slow release one-process)
        if(label STREQUAL "threads")
            set(patterns ${ARG_THREAD_TESTS})
            set(extra "")
        elseif(label STREQUAL "release")
            set(patterns ${ARG_RELEASE_TESTS})
            set(extra "")
        elseif(label STREQUAL "one-process")
            set(patterns ${ARG_ONE_PROCESS_TESTS})
            set(extra "")
        else()
            set(patterns ${ARG_SLOW_TESTS})
            set(extra "        set_tests_properties(\"\${test}\" PROPERTIES COST 1000 TIMEOUT ${PLIMO_SLOW_TEST_TIMEOUT})\n")
        endif()
        if(NOT patterns)
            continue()
        endif()
        set(included ${patterns})
        list(FILTER included EXCLUDE REGEX "^-")
        set(excluded ${patterns})
        list(FILTER excluded INCLUDE REGEX "^-")
        list(TRANSFORM excluded REPLACE "^-" "")
        plimo_gtest_patterns_regex(included_regex ${included})
        set(condition "test MATCHES [==[${included_regex}]==]")
        if(excluded)
            plimo_gtest_patterns_regex(excluded_regex ${excluded})
            string(APPEND condition " AND NOT test MATCHES [==[${excluded_regex}]==]")
        endif()
        string(APPEND script "    if(${condition})\n        list(APPEND labels ${label})\n${extra}    endif()\n")
    endforeach()
    string(APPEND script "    if(test MATCHES [==[${PLIMO_MESA_TEST_REGEX}]==])\n"
        "        set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT_MODIFICATION\n"
        "            \"LSAN_OPTIONS=set:${PLIMO_LSAN_MESA_OPTIONS}\")\n"
        "    endif()\n")
    string(APPEND script "    if(labels)\n"
        "        set_tests_properties(\"\${test}\" PROPERTIES LABELS \"\${labels}\")\n"
        "    endif()\n"
        "endforeach()\n")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}Labels.cmake)
    file(WRITE ${file} "${script}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
    if(ARG_THREAD_TESTS)
        add_dependencies(threaded-tests ${target})
    endif()
endfunction()

# plimo_threaded_test_sources(<out> PATTERNS <patterns...> SOURCES <sources...>): the sources that
# declare a case (TEST, TEST_F, TEST_P) whose name matches the gtest filter patterns, and those that
# declare none (fixtures and helpers). A parameterised case is matched under each prefix the file
# instantiates it with. Editing a source reconfigures, so a case that becomes threaded joins.
function(plimo_threaded_test_sources out)
    cmake_parse_arguments(ARG "" "" "PATTERNS;SOURCES" ${ARGN})
    set(included ${ARG_PATTERNS})
    list(FILTER included EXCLUDE REGEX "^-")
    set(excluded ${ARG_PATTERNS})
    list(FILTER excluded INCLUDE REGEX "^-")
    list(TRANSFORM excluded REPLACE "^-" "")
    plimo_gtest_patterns_regex(included_regex ${included})
    set(excluded_regex "^$")
    if(excluded)
        plimo_gtest_patterns_regex(excluded_regex ${excluded})
    endif()
    set(kept)
    foreach(source ${ARG_SOURCES})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        file(STRINGS ${source} declarations REGEX "^[ \t]*(TEST|TEST_F|TEST_P)\\(")
        if(NOT declarations)
            list(APPEND kept ${source})
            continue()
        endif()
        file(STRINGS ${source} instantiations REGEX "^[ \t]*INSTANTIATE_TEST_SUITE_P\\(")
        set(prefixes)
        foreach(line ${instantiations})
            string(REGEX REPLACE "^[ \t]*INSTANTIATE_TEST_SUITE_P\\([ \t]*([A-Za-z0-9_]*).*" "\\1/" prefix "${line}")
            list(APPEND prefixes ${prefix})
        endforeach()
        foreach(line ${declarations})
            string(REGEX REPLACE "^[ \t]*(TEST|TEST_F|TEST_P)\\([ \t]*([A-Za-z0-9_]+)[ \t]*,[ \t]*([A-Za-z0-9_]+).*"
                "\\2.\\3" name "${line}")
            set(names ${name})
            if(line MATCHES "^[ \t]*TEST_P")
                foreach(prefix ${prefixes})
                    list(APPEND names "${prefix}${name}/0")
                endforeach()
            endif()
            set(matched OFF)
            foreach(candidate ${names})
                if(candidate MATCHES "${included_regex}" AND NOT candidate MATCHES "${excluded_regex}")
                    set(matched ON)
                endif()
            endforeach()
            if(matched)
                list(APPEND kept ${source})
                break()
            endif()
        endforeach()
    endforeach()
    set(${out} ${kept} PARENT_SCOPE)
endfunction()

# plimo_test_code_options(<target>): in sanitizer builds a test program's own sources, mostly assertion
# code, compile without optimisation and without fuzzing coverage, which halves their build; the engine
# code they call keeps the build type's optimisation and every sanitizer check. Stress loops run a
# quarter of their rounds there (Runtime/Core/Testing/StressSize.h).
set(PLIMO_SANITIZED_STRESS_DIVISOR 4)
function(plimo_test_code_options target)
    if(PLIMO_SANITIZE)
        target_compile_options(${target} PRIVATE -O0)
        target_compile_definitions(${target} PRIVATE PLIMO_STRESS_DIVISOR=${PLIMO_SANITIZED_STRESS_DIVISOR})
        if(PLIMO_BUILD_FUZZERS)
            target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
        endif()
    endif()
endfunction()

# plimo_add_test_program(<target> <sources...> LIBRARIES <libraries...> [THREAD_TESTS <patterns...>]
#                        [SLOW_TESTS <patterns...>] [RELEASE_TESTS <patterns...>]
#                        [ONE_PROCESS_TESTS <patterns...>]): a test executable on the shared test main,
# registered case by case with CTest, each case with a timeout, and labelled as above.
function(plimo_add_test_program target)
    cmake_parse_arguments(ARG "" "" "LIBRARIES;THREAD_TESTS;SLOW_TESTS;RELEASE_TESTS;ONE_PROCESS_TESTS" ${ARGN})
    set(sources ${ARG_UNPARSED_ARGUMENTS})
    if(PLIMO_THREADED_TESTS_ONLY AND ARG_THREAD_TESTS)
        plimo_threaded_test_sources(sources PATTERNS ${ARG_THREAD_TESTS} SOURCES ${sources})
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} PlimoTesting GTest::gmock)
    plimo_test_code_options(${target})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${PLIMO_TEST_TIMEOUT})
    plimo_label_tests(${target} THREAD_TESTS ${ARG_THREAD_TESTS} SLOW_TESTS *Stress* ${ARG_SLOW_TESTS}
        RELEASE_TESTS ${ARG_RELEASE_TESTS} ONE_PROCESS_TESTS ${ARG_ONE_PROCESS_TESTS})
endfunction()

# plimo_add_subsystem_tests(<target> <libraries...> [THREAD_TESTS <patterns...>]
#                           [SLOW_TESTS <patterns...>]): the subsystem's one test executable, from its
# Tests/*.cpp, and the subsystem's fuzz targets.
function(plimo_add_subsystem_tests target)
    cmake_parse_arguments(ARG "" "" "THREAD_TESTS;SLOW_TESTS" ${ARGN})
    plimo_add_fuzzers(${ARG_UNPARSED_ARGUMENTS})
    if(NOT PLIMO_BUILD_TESTS)
        return()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
    list(FILTER sources EXCLUDE REGEX "Fuzzer(Seeds)?\\.cpp$")
    plimo_add_test_program(${target} ${sources} LIBRARIES ${ARG_UNPARSED_ARGUMENTS}
        THREAD_TESTS ${ARG_THREAD_TESTS} SLOW_TESTS ${ARG_SLOW_TESTS})
endfunction()

# plimo_write_jumbo_units(): the jumbo build with units that name their sources by their path from the
# source root. CMake's own units include each source by its absolute path, so the compiler cache finds a
# unit of another clone only by preprocessing it; with these, a clone's units are the same bytes as any
# other's and the cache answers from its direct lookup. Called once, at the end of the top-level list,
# for every target that builds with CMAKE_UNITY_BUILD; a source with options of its own, or kept out of
# jumbo units, still compiles alone.
function(plimo_write_jumbo_units)
    if(NOT CMAKE_UNITY_BUILD)
        return()
    endif()
    set(batch ${CMAKE_UNITY_BUILD_BATCH_SIZE})
    if(NOT batch)
        set(batch 8)
    endif()
    set(directories ${PROJECT_SOURCE_DIR})
    set(targets)
    while(directories)
        list(POP_FRONT directories directory)
        get_property(found DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND targets ${found})
        get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
        list(APPEND directories ${children})
    endwhile()
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(jumbo ${target} UNITY_BUILD)
        if(NOT jumbo)
            continue()
        endif()
        get_target_property(target_dir ${target} SOURCE_DIR)
        get_target_property(binary_dir ${target} BINARY_DIR)
        get_target_property(sources ${target} SOURCES)
        set(cxx_sources)
        set(c_sources)
        foreach(source ${sources})
            if(source MATCHES "^\\$<")
                continue()
            endif()
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${target_dir})
            if(NOT path MATCHES "\\.(cpp|cc|cxx|c)$")
                continue()
            endif()
            file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
            if(relative MATCHES "^\\.\\.")
                continue()
            endif()
            set(own FALSE)
            foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS
                    INCLUDE_DIRECTORIES HEADER_FILE_ONLY GENERATED)
                get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
                if(value)
                    set(own TRUE)
                endif()
            endforeach()
            if(own)
                continue()
            endif()
            if(path MATCHES "\\.c$")
                list(APPEND c_sources ${relative})
            else()
                list(APPEND cxx_sources ${relative})
            endif()
        endforeach()
        # A source listed twice (a folder's glob and an explicit addition) is compiled once.
        foreach(list cxx_sources c_sources)
            if(${list})
                list(REMOVE_DUPLICATES ${list})
            endif()
        endforeach()
        set(units)
        foreach(language cxx c)
            set(list ${${language}_sources})
            set(index 0)
            while(list)
                set(content "/* written by the build: a jumbo unit of ${target} */\n")
                set(count 0)
                while(list AND count LESS batch)
                    list(POP_FRONT list relative)
                    string(APPEND content "#include \"${relative}\"\n")
                    math(EXPR count "${count} + 1")
                endwhile()
                set(unit ${binary_dir}/${target}.dir/Jumbo/jumbo_${index}.${language})
                file(CONFIGURE OUTPUT ${unit} CONTENT "${content}" @ONLY)
                list(APPEND units ${unit})
                math(EXPR index "${index} + 1")
            endwhile()
        endforeach()
        # Kept for the second pass: a source two targets of one folder share must be seen by both as it
        # was before either marks it as included.
        set(jumbo_sources_${target} ${cxx_sources} ${c_sources})
        set(jumbo_units_${target} ${units})
    endforeach()
    foreach(target ${targets})
        if(NOT DEFINED jumbo_units_${target})
            continue()
        endif()
        foreach(relative ${jumbo_sources_${target}})
            set_source_files_properties(${PROJECT_SOURCE_DIR}/${relative} TARGET_DIRECTORY ${target}
                PROPERTIES HEADER_FILE_ONLY ON)
        endforeach()
        set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
        if(jumbo_units_${target})
            target_sources(${target} PRIVATE ${jumbo_units_${target}})
            target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
        endif()
    endforeach()
endfunction()
