# korvan_add_test(NAME SOURCES <files...> [LIBS <targets...>] [WEBENGINE])
#
# Builds one QtTest executable and registers it with ctest. Every test gets a
# private HOME and XDG runtime directory under the build tree, so nothing it
# does reaches the user's own files or sockets. Widget tests run on the
# offscreen platform; WEBENGINE tests run under xvfb-run with the web engine's
# sandbox off (CI runs as root), one at a time because xvfb-run -a races when
# two servers start together.
find_program(KORVAN_XVFB_RUN xvfb-run)

function(korvan_add_test NAME)
  cmake_parse_arguments(T "WEBENGINE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE Qt5::Test ${T_LIBS})
  # tests/support: helpers shared by tests (web-engine main, address catcher).
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)

  set(envroot ${CMAKE_BINARY_DIR}/test-env/${NAME})
  file(MAKE_DIRECTORY ${envroot}/home ${envroot}/runtime)
  file(CHMOD ${envroot}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(env
    "HOME=${envroot}/home"
    "XDG_RUNTIME_DIR=${envroot}/runtime"
    "XDG_CONFIG_HOME=${envroot}/home/.config"
    "XDG_DATA_HOME=${envroot}/home/.local/share"
    "XDG_CACHE_HOME=${envroot}/home/.cache"
    "LC_ALL=C.UTF-8")

  if(T_WEBENGINE)
    if(NOT KORVAN_XVFB_RUN)
      message(FATAL_ERROR "xvfb-run is needed for the web-engine test ${NAME}")
    endif()
    add_test(NAME ${NAME}
             COMMAND ${KORVAN_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${NAME}>)
    list(APPEND env "QTWEBENGINE_DISABLE_SANDBOX=1"
                    "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-first-run --disable-background-networking --disable-component-update --disable-sync")
    set_tests_properties(${NAME} PROPERTIES RESOURCE_LOCK xvfb)
  else()
    add_test(NAME ${NAME} COMMAND $<TARGET_FILE:${NAME}>)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(KORVAN_ASAN)
    # Full stacks, so the suppressions can name the library a leak comes from.
    list(APPEND env "ASAN_OPTIONS=fast_unwind_on_malloc=0"
                    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp"
                    "UBSAN_OPTIONS=print_stacktrace=1")
  endif()
  set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
