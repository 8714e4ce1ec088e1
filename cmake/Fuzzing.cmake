# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer; clang only. Every library of
# the program is built with the same instrumentation, so that libFuzzer's coverage feedback and
# the sanitizers reach into every module; fuzz/ links them as the program does.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "RUNELOOM_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
set(RUNELOOM_FUZZ_SANITIZERS address,undefined)
# Optimised whatever the build type: the machine's memory and VGA emulation runs for every key,
# and unoptimised it would cut the executions per second tenfold; -O2 rather than -O1 inlines
# the sanitizers' checked accessors, a tenth less time for the editor target.
add_compile_options(-fsanitize=fuzzer-no-link,${RUNELOOM_FUZZ_SANITIZERS} -O2 -g
                    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
# What coverage leaves untraced, and why: fuzz/coverage_ignorelist.txt. The compiler reads a copy
# whose name carries the list's digest: ninja and a compiler cache do not read the list, and a
# cache in preprocessor mode ignores a -D on the command line that no source uses, so only a
# changed argument makes them compile afresh when the list changes. A change configures afresh.
set(RUNELOOM_COVERAGE_IGNORELIST ${PROJECT_SOURCE_DIR}/fuzz/coverage_ignorelist.txt)
file(SHA1 ${RUNELOOM_COVERAGE_IGNORELIST} RUNELOOM_COVERAGE_IGNORELIST_DIGEST)
file(GLOB RUNELOOM_OLD_IGNORELISTS ${CMAKE_BINARY_DIR}/coverage_ignorelist-*.txt)
if(RUNELOOM_OLD_IGNORELISTS)
  file(REMOVE ${RUNELOOM_OLD_IGNORELISTS})
endif()
set(RUNELOOM_IGNORELIST_COPY
    ${CMAKE_BINARY_DIR}/coverage_ignorelist-${RUNELOOM_COVERAGE_IGNORELIST_DIGEST}.txt)
configure_file(${RUNELOOM_COVERAGE_IGNORELIST} ${RUNELOOM_IGNORELIST_COPY} COPYONLY)
add_compile_options(-fsanitize-coverage-ignorelist=${RUNELOOM_IGNORELIST_COPY})
add_link_options(-fsanitize=${RUNELOOM_FUZZ_SANITIZERS})
