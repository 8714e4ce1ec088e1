# embed_file(INPUT OUTPUT SYMBOL): writes a C++ source that defines
#   extern const std::array<unsigned char, N> SYMBOL;  (as a span accessor)
# holding the bytes of INPUT, regenerated whenever INPUT changes.
function(embed_file input output symbol)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol} -P
            ${CMAKE_SOURCE_DIR}/cmake/EmbedFileScript.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/EmbedFileScript.cmake
    COMMENT "Embedding ${input}")
endfunction()
