# Every target of the project compiles with these warnings, and with them clean.
add_compile_options(-Wall -Wextra -Wpedantic)
