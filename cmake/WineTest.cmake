# ulvar_add_wine_test(NAME <name> COMMAND <cmd...> [TIMEOUT <s>])
# Registers a test that runs in its own headless test bed (Xvfb, private Wine prefix, file sound sink).
# Without COMMAND the target of the same name runs under Wine.
set(ULVAR_TESTBED ${CMAKE_SOURCE_DIR}/testbed/run-headless.sh)
set(ULVAR_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wineprefix-template)

function(ulvar_add_wine_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "COMMAND" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    if(NOT T_COMMAND)
        set(T_COMMAND wine $<TARGET_FILE:${T_NAME}>)
    endif()
    # ctest waits a little longer than the bed, so the bed can still stop what it started.
    math(EXPR ctest_timeout "${T_TIMEOUT} + 30")
    add_test(NAME ${T_NAME}
        COMMAND ${ULVAR_TESTBED} --timeout ${T_TIMEOUT} -- ${T_COMMAND}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${ctest_timeout}
        FIXTURES_REQUIRED wineprefix
        ENVIRONMENT "TESTBED_TEMPLATE_PREFIX=${ULVAR_WINE_TEMPLATE}")
endfunction()
