# vdx_man_page(TARGET NAME): the manual page of the program TARGET, made by
# help2man from its --help and --version at build time, so it always says what
# the program it ships with does, then gzipped (-n: the same bytes every time)
# and installed in section 1. In a sanitizer build the program's leak report at
# exit must not fail the step. Without help2man or gzip the page is left out.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)

function(vdx_man_page target name)
  if(NOT HELP2MAN OR NOT GZIP OR CMAKE_CROSSCOMPILING)
    message(STATUS "help2man or gzip not found: ${target} is built without its manual page "
                   "(scripts/install-deps installs them)")
    return()
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${HELP2MAN} --no-info --section=1
            "--name=${name}" --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${GZIP} -9 -n -f -k ${page}
    DEPENDS ${target}
    COMMENT "Making the manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
