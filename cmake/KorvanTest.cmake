# korvan_add_test(NAME SOURCES <files...> [LIBS <targets...>] [WEBENGINE]
#                 [UNPRIVILEGED] [DBUS] [SHARDS <n>] [TIMEOUT <seconds>])
#
# Builds one QtTest executable and registers it with ctest. Every test gets a
# private HOME and XDG runtime directory under the build tree, so nothing it
# does reaches the user's own files or sockets. Widget tests run on the
# offscreen platform; WEBENGINE tests run under xvfb-run with the web engine's
# sandbox off (CI runs as root), one at a time because xvfb-run -a races when
# two servers start together.
#
# UNPRIVILEGED, for tests whose point is a refused permission: the test is
# registered a second time as NAME_unprivileged, which runs the same binary as
# the user nobody (cmake/run-unprivileged.sh) with a HOME and runtime
# directory of nobody's own. Root passes every permission check, so under
# root, as in CI, only that run proves anything. It is skipped, saying why,
# when ctest does not run as root (the normal run is then unprivileged
# already) and when nobody cannot reach the binary.
#
# SHARDS n, for a long suite of independent functions whose main is
# KORVAN_SHARDED_GUILESS_MAIN (tests/support/shardedtestmain.h): the suite is
# registered as NAME_1 ... NAME_n, each running every n-th function with a
# home and runtime folder of its own, so ctest runs them side by side.
#
# TIMEOUT: seconds the test (each shard) may run, where the usual limit is
# too short.
#
# DBUS: the test runs with a session bus of its own (dbus-run-session), so
# what it registers there (a notification area's watcher) reaches nothing of
# the user's and the test sees no one else's.
#
# In the sanitizer build (KORVAN_ASAN) a test named in
# cmake/SanitizerSkips.cmake is built but only registered as skipped, with
# its reason.
find_program(KORVAN_XVFB_RUN xvfb-run)
find_program(KORVAN_DBUS_RUN_SESSION dbus-run-session)
set(KORVAN_UNPRIVILEGED_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run-unprivileged.sh)
set(KORVAN_SKIP_RETURN_CODE 77)
# Seconds a test may run. The sanitizers make every program several times
# slower, the web engine's most of all.
set(KORVAN_TEST_TIMEOUT 300)
if(KORVAN_ASAN)
  set(KORVAN_TEST_TIMEOUT 900)
  include(${CMAKE_CURRENT_LIST_DIR}/SanitizerSkips.cmake)
  # Kept loaded in web-engine tests, so the leak check does not take what it
  # holds at exit for leaks (tests/support/webenginetestmain.h).
  find_file(KORVAN_MESA_SOFTWARE_DRIVER swrast_dri.so
            PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri NO_DEFAULT_PATH)
endif()

function(korvan_add_test NAME)
  cmake_parse_arguments(T "WEBENGINE;UNPRIVILEGED;DBUS" "SHARDS;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE Qt5::Test ${T_LIBS})
  # tests/support: helpers shared by tests (web-engine main, address catcher).
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)

  set(envroot ${CMAKE_BINARY_DIR}/test-env/${NAME})
  file(MAKE_DIRECTORY ${envroot}/home ${envroot}/runtime)
  file(CHMOD ${envroot}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  korvan_test_environment(env ${envroot})
  korvan_sanitizer_environment(common)

  korvan_sanitizer_skip_reason(${NAME} skipreason)
  if(skipreason)
    # Registered, so ctest lists it as skipped and says why.
    add_test(NAME ${NAME} COMMAND sh -c "echo \"skipped under the sanitizers: $1\"; exit $2" sh
                                       "${skipreason}" ${KORVAN_SKIP_RETURN_CODE})
    set_tests_properties(${NAME} PROPERTIES SKIP_RETURN_CODE ${KORVAN_SKIP_RETURN_CODE})
    return()
  endif()
  set(timeout ${KORVAN_TEST_TIMEOUT})
  if(T_TIMEOUT AND T_TIMEOUT GREATER KORVAN_TEST_TIMEOUT)
    set(timeout ${T_TIMEOUT})
  endif()
  set(bus)
  if(T_DBUS)
    if(NOT KORVAN_DBUS_RUN_SESSION)
      message(FATAL_ERROR "dbus-run-session (dbus-daemon) is needed for the test ${NAME}")
    endif()
    set(bus ${KORVAN_DBUS_RUN_SESSION} --)
  endif()
  if(T_WEBENGINE)
    if(NOT KORVAN_XVFB_RUN)
      message(FATAL_ERROR "xvfb-run is needed for the web-engine test ${NAME}")
    endif()
    add_test(NAME ${NAME}
             COMMAND ${bus} ${KORVAN_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${NAME}>)
    if(KORVAN_ASAN AND KORVAN_MESA_SOFTWARE_DRIVER)
      list(APPEND env "KORVAN_TEST_KEEP_LOADED=${KORVAN_MESA_SOFTWARE_DRIVER}")
    endif()
    list(APPEND env "QTWEBENGINE_DISABLE_SANDBOX=1"
                    "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-first-run --disable-background-networking --disable-component-update --disable-sync")
    set_tests_properties(${NAME} PROPERTIES RESOURCE_LOCK xvfb)
  elseif(T_SHARDS)
    if(T_UNPRIVILEGED)
      message(FATAL_ERROR "${NAME}: SHARDS is not made for UNPRIVILEGED tests")
    endif()
    foreach(shard RANGE 1 ${T_SHARDS})
      set(shardroot ${CMAKE_BINARY_DIR}/test-env/${NAME}_${shard})
      file(MAKE_DIRECTORY ${shardroot}/home ${shardroot}/runtime)
      file(CHMOD ${shardroot}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
      korvan_test_environment(shardenv ${shardroot})
      add_test(NAME ${NAME}_${shard} COMMAND ${bus} $<TARGET_FILE:${NAME}>)
      set_tests_properties(${NAME}_${shard} PROPERTIES
        ENVIRONMENT "${shardenv};QT_QPA_PLATFORM=offscreen;KORVAN_TEST_SHARD=${shard}/${T_SHARDS};${common}"
        TIMEOUT ${timeout})
    endforeach()
    return()
  else()
    add_test(NAME ${NAME} COMMAND ${bus} $<TARGET_FILE:${NAME}>)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  list(APPEND env ${common})
  set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})

  if(T_UNPRIVILEGED)
    if(T_WEBENGINE)
      message(FATAL_ERROR "${NAME}: UNPRIVILEGED is not made for WEBENGINE tests")
    endif()
    # The runner makes these folders and hands them to nobody at every run.
    set(nobodyroot ${CMAKE_BINARY_DIR}/test-env/${NAME}_unprivileged)
    korvan_test_environment(nobodyenv ${nobodyroot})
    list(APPEND nobodyenv "QT_QPA_PLATFORM=offscreen" ${common})
    add_test(NAME ${NAME}_unprivileged
             COMMAND sh ${KORVAN_UNPRIVILEGED_RUNNER} ${nobodyroot} ${KORVAN_SKIP_RETURN_CODE}
                     $<TARGET_FILE:${NAME}>)
    set_tests_properties(${NAME}_unprivileged PROPERTIES
      ENVIRONMENT "${nobodyenv}" TIMEOUT ${timeout} SKIP_RETURN_CODE ${KORVAN_SKIP_RETURN_CODE})
  endif()
endfunction()

# The variables that keep a test away from the user's own files and sockets:
# HOME and the XDG folders inside root, and a UTF-8 locale.
function(korvan_test_environment OUT root)
  set(${OUT}
    "HOME=${root}/home"
    "XDG_RUNTIME_DIR=${root}/runtime"
    "XDG_CONFIG_HOME=${root}/home/.config"
    "XDG_DATA_HOME=${root}/home/.local/share"
    "XDG_CACHE_HOME=${root}/home/.cache"
    "LC_ALL=C.UTF-8"
    PARENT_SCOPE)
endfunction()

# korvan_sanitizer_environment(OUT): the sanitizers' options every test runs
# with in the sanitizer build (KORVAN_ASAN), or nothing.
function(korvan_sanitizer_environment OUT)
  set(options)
  if(KORVAN_ASAN)
    # Fast stacks: unwinding through the tables of libraries built without
    # frame pointers at every allocation makes a test that loads the
    # system's certificate authorities run for many minutes. The first frame
    # still names the library that allocated, which is what the suppressions
    # match.
    list(APPEND options "ASAN_OPTIONS=fast_unwind_on_malloc=1"
                        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp"
                        "UBSAN_OPTIONS=print_stacktrace=1")
  endif()
  set(${OUT} "${options}" PARENT_SCOPE)
endfunction()

# korvan_sanitizer_skip_reason(NAME OUT): why the sanitizer build does not run
# test NAME (cmake/SanitizerSkips.cmake), or nothing.
function(korvan_sanitizer_skip_reason NAME OUT)
  set(reason)
  if(KORVAN_ASAN)
    list(FIND KORVAN_SANITIZER_SKIPS ${NAME} at)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET KORVAN_SANITIZER_SKIPS ${at} reason)
    endif()
  endif()
  set(${OUT} "${reason}" PARENT_SCOPE)
endfunction()
