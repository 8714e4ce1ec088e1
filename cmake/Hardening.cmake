# Every native build is hardened as Debian builds its packages: the stack protector; glibc's
# checked string and memory functions (_FORTIFY_SOURCE) wherever the compiler optimises, which
# they need, and not under the sanitizers, which replace those functions themselves; and the
# relocations read-only once the program has started, every symbol bound at load (RELRO and
# BIND_NOW). The web page, built by Emscripten, has none of these.
add_compile_options(-fstack-protector-strong)
if(NOT RUNELOOM_SANITIZE AND NOT RUNELOOM_FUZZ)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>"
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
