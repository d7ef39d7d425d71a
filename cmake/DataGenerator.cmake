# Builds the data generator (datagen/) with the host compiler and runs it into the run directory.
include(ExternalProject)

ExternalProject_Add(datagen
    SOURCE_DIR      ${CMAKE_SOURCE_DIR}/datagen
    BINARY_DIR      ${CMAKE_BINARY_DIR}/datagen
    CMAKE_ARGS      -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS    ON
    # A fresh cmake sees none of the cross toolchain: it finds the machine's own compilers.
    CMAKE_CACHE_ARGS -DCMAKE_TOOLCHAIN_FILE:STRING=
)
set(ULVAR_DATAGEN ${CMAKE_BINARY_DIR}/datagen/datagen)

add_custom_command(
    OUTPUT  ${ULVAR_RUN_DIR}/.data-stamp
    COMMAND ${ULVAR_DATAGEN} ${ULVAR_RUN_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${ULVAR_RUN_DIR}/.data-stamp
    DEPENDS datagen ${ULVAR_DATAGEN}
    COMMENT "Generating the data files into ${ULVAR_RUN_DIR}"
    VERBATIM)
add_custom_target(data ALL DEPENDS ${ULVAR_RUN_DIR}/.data-stamp)
