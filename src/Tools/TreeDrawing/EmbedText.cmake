# cmake -DIN=FILE -DOUT=SOURCE -DNAME=SYMBOL -P EmbedText.cmake: a C++ source that defines
# TreeDrawing::SYMBOL, a std::string_view of FILE's bytes.
file(READ "${IN}" text)
string(FIND "${text}" ")kivtext\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${IN} holds the end of the raw string that would embed it")
endif()
file(WRITE "${OUT}.tmp" "// Made from ${IN} by EmbedText.cmake.\n"
    "#include \"Tools/TreeDrawing/PageAssets.h\"\n\n"
    "const std::string_view TreeDrawing::${NAME} = R\"kivtext(${text})kivtext\";\n")
file(RENAME "${OUT}.tmp" "${OUT}")
