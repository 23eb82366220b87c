# kivhost, the command-line host: it reaches the plug-in only through dlopen, so it never links
# it, but it is built with it and finds it beside itself, in the build tree and once installed.
find_package(CLI11 CONFIG REQUIRED)

add_executable(kivhost
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgressBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReplacementFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TreeArt.cpp)
target_link_libraries(kivhost PRIVATE Bedrock Stowage Ferry Plx CLI11::CLI11 ${CMAKE_DL_LIBS})
add_dependencies(kivhost KivImportExport)

# The default plug-in, relative to the folder of the running program: the same in the build
# tree (bin/, lib/kiv/plugins/) as under an install prefix.
file(RELATIVE_PATH KIV_HOST_PLUGIN_RELATIVE_DIR
    "/${CMAKE_INSTALL_BINDIR}" "/${KIV_PLUGIN_DIR}")
target_compile_definitions(kivhost PRIVATE
    KIV_HOST_VERSION="${PROJECT_VERSION}"
    KIV_HOST_PLUGIN_RELATIVE_DIR="${KIV_HOST_PLUGIN_RELATIVE_DIR}"
    KIV_HOST_PLUGIN_FILE_NAME="$<TARGET_FILE_NAME:KivImportExport>")
kiv_warnings(kivhost)
install(TARGETS kivhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
