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
add_link_options(-fsanitize=${RUNELOOM_FUZZ_SANITIZERS})
