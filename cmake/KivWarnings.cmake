# Warnings go on our own targets only, never globally.
function(kiv_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()
