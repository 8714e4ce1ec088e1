# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer; clang only. Every library of
# the program is built with the same instrumentation, so that libFuzzer's coverage feedback and
# the sanitizers reach into every module; fuzz/ links them as the program does.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "RUNELOOM_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
set(RUNELOOM_FUZZ_SANITIZERS address,undefined)
# Optimised a little whatever the build type: the machine's memory and VGA emulation runs for
# every key, and unoptimised it would cut the executions per second tenfold.
add_compile_options(-fsanitize=fuzzer-no-link,${RUNELOOM_FUZZ_SANITIZERS} -O1 -g
                    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
# What coverage leaves untraced, and why: fuzz/coverage_ignorelist.txt. Its digest stands on the
# command line too, so that ninja and a compiler cache, which do not read the list, rebuild when it
# changes; a change also configures afresh.
set(RUNELOOM_COVERAGE_IGNORELIST ${PROJECT_SOURCE_DIR}/fuzz/coverage_ignorelist.txt)
file(SHA1 ${RUNELOOM_COVERAGE_IGNORELIST} RUNELOOM_COVERAGE_IGNORELIST_DIGEST)
set_property(
  DIRECTORY
  APPEND
  PROPERTY CMAKE_CONFIGURE_DEPENDS ${RUNELOOM_COVERAGE_IGNORELIST})
add_compile_options(-fsanitize-coverage-ignorelist=${RUNELOOM_COVERAGE_IGNORELIST}
                    -DRUNELOOM_COVERAGE_IGNORELIST_DIGEST=${RUNELOOM_COVERAGE_IGNORELIST_DIGEST})
add_link_options(-fsanitize=${RUNELOOM_FUZZ_SANITIZERS})
