# Runs at every build: writes the version header from the project version and, in a git
# checkout, the git description of the sources, so that a development build says which commit
# it is. Without git (a source tarball) the description stays empty. The header is rewritten
# only when its text changes, so an unchanged checkout recompiles nothing.
set(TORVANE_BUILD_DESCRIPTION "")
find_program(git_program git)
if(git_program)
    execute_process(COMMAND ${git_program} describe --tags --always --dirty
        WORKING_DIRECTORY ${SOURCE_DIR}
        OUTPUT_VARIABLE description
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE result
        ERROR_QUIET)
    if(result EQUAL 0)
        set(TORVANE_BUILD_DESCRIPTION "${description}")
    endif()
endif()
set(TORVANE_VERSION "${VERSION}")
configure_file(${INPUT} ${OUTPUT} @ONLY)
