# Helpers shared by every folder of the tree.

# _tessalo_links_target(<libs> <target> <out>): whether <target> is among the
# libraries or what they link, directly or further down.
function(_tessalo_links_target LIBS TARGET OUT)
  set(_found OFF)
  set(_seen "")
  set(_todo ${LIBS})
  while(_todo)
    list(POP_FRONT _todo _lib)
    if(NOT TARGET "${_lib}" OR "${_lib}" IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen "${_lib}")
    if("${_lib}" STREQUAL "${TARGET}")
      set(_found ON)
      break()
    endif()
    get_target_property(_type "${_lib}" TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links "${_lib}" LINK_LIBRARIES)
      if(_links)
        list(APPEND _todo ${_links})
      endif()
    endif()
    get_target_property(_links "${_lib}" INTERFACE_LINK_LIBRARIES)
    if(_links)
      list(APPEND _todo ${_links})
    endif()
  endwhile()
  set(${OUT} ${_found} PARENT_SCOPE)
endfunction()

# tessalo_add_qtest(NAME <name> SOURCES <files...> LIBS <targets...> [LOCKS <resources...>] [TIMEOUT <s>]
#                   [NO_ENGINE])
# Builds one Qt Test program and registers it with CTest. Every test gets the
# location of the running services and of the built programs through its
# environment; LOCKS names fixed ports (port9984, ...) the test binds, so CTest
# never runs two tests that need the same port at once. NO_ENGINE: the test
# links the client's libraries but never makes the client's engine (no main
# window either), so it dials none of the ports the engine dials.
function(tessalo_add_qtest)
  cmake_parse_arguments(T "NO_ENGINE" "NAME;TIMEOUT" "SOURCES;LIBS;LOCKS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE tessalo_testsupport Qt5::Test ${T_LIBS})
  # A test program's own code is compiled without optimisation (it links the
  # programs' optimised libraries): it mostly waits, and compiles in half the
  # time. (The last -O given wins over the build type's.)
  target_compile_options(${T_NAME} PRIVATE -O0)
  # (tessalo_own_netns sets the launcher later; empty, it adds nothing.)
  add_test(NAME ${T_NAME} COMMAND "$<TARGET_PROPERTY:${T_NAME},TESSALO_TEST_LAUNCHER>" "$<TARGET_FILE:${T_NAME}>"
    COMMAND_EXPAND_LISTS)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # A timeout catches a test that hangs; it is given as the test's time on an
  # idle machine allows, and three times that is what the test may take: at
  # a load of 30 a test whose work is drawing and grabbing the screen ran
  # six to ten times as long as idle (tst_wbpages: 300 s against 54 s).
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  # Under AddressSanitizer every program runs two to three times slower.
  if(TESSALO_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSALO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;TESSALO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  # The client's engine dials the viewer link on 127.0.0.1:9991 with its
  # first send (the room unit's login, or a test driving the engine's
  # presenting paths without one): a test listening there must meet only its
  # own engine, so every test of the client and every test holding the room
  # unit's account takes the port.
  set(_dials OFF)
  foreach(_lib ${T_LIBS})
    if(_lib MATCHES "^nuvtessalo_" AND NOT T_NO_ENGINE)
      set(_dials ON)
    endif()
  endforeach()
  if(_dials OR "xmpp_tessaloadmin" IN_LIST T_LOCKS)
    list(APPEND T_LOCKS port9991)
  endif()
  # The gateway build's engine opens its control-server link (127.0.0.1:9982,
  # logged in as the admin, retried on a timer) when it is made, and sends
  # the room's presence lists over it: a test holding the control server's
  # port must meet only its own gateway. It also tells the display program
  # on 127.0.0.1:9984 to hide or show its screens (<HideAll>, <ShowAll>) as
  # the room changes: a test of the display program's commands must not get
  # another test's.
  set(_gateway OFF)
  if(NOT T_NO_ENGINE)
    _tessalo_links_target("${T_LIBS}" nuvtessalo_gateway _gateway)
  endif()
  if(_gateway OR "xmpp_tessaloadmin" IN_LIST T_LOCKS)
    list(APPEND T_LOCKS port9982 port9984)
  endif()
  if(T_LOCKS)
    list(REMOVE_DUPLICATES T_LOCKS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
endfunction()

# tessalo_own_netns(<test>...): each test, added by tessalo_add_qtest in the
# same folder before, runs in a network namespace of its own with servers of
# its own (tests/support/own_netns.sh), so the fixed ports it binds or dials
# meet no other test: its port locks go, and it runs beside the tests that
# take the same ports. The locks on what the machine shares across
# namespaces (processes found by name, ...) stay. Such a test asks CTest for
# two processors: one for itself, one for its servers, and 120 s more than
# its own timeout for them to come up.
function(tessalo_own_netns)
  foreach(_test ${ARGN})
    if(NOT TARGET ${_test})
      message(FATAL_ERROR "tessalo_own_netns: ${_test} is not a test of tessalo_add_qtest")
    endif()
    set_target_properties(${_test} PROPERTIES TESSALO_TEST_LAUNCHER
      "bash;${CMAKE_SOURCE_DIR}/tests/support/own_netns.sh;${_test};--")
    get_test_property(${_test} RESOURCE_LOCK _locks)
    if(_locks)
      list(FILTER _locks EXCLUDE REGEX "^(port[0-9]+|xmpp_.*)$")
      set_tests_properties(${_test} PROPERTIES RESOURCE_LOCK "${_locks}")
    endif()
    # Its servers come up before the test starts (38 s seen beside a whole
    # parallel run): that is not the test's own time.
    get_test_property(${_test} TIMEOUT _timeout)
    math(EXPR _timeout "${_timeout} + 120")
    set_tests_properties(${_test} PROPERTIES PROCESSORS 2 TIMEOUT ${_timeout})
  endforeach()
endfunction()

# tessalo_add_subdirectories(): adds every direct subfolder that has a
# CMakeLists.txt, so that folders can be added without editing their parent.
macro(tessalo_add_subdirectories)
  file(GLOB _tessalo_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _tessalo_children)
  foreach(_child ${_tessalo_children})
    get_filename_component(_dir ${_child} DIRECTORY)
    add_subdirectory(${_dir})
  endforeach()
endmacro()

# tessalo_program_library(<target> <folders...>): a static library of every
# source in the folders (the program's main.cpp excluded), or an empty
# interface library while there are none yet. Programs are a thin main.cpp
# over it, and their tests link the same library.
function(tessalo_program_library TARGET)
  set(_sources "")
  foreach(_dir ${ARGN})
    file(GLOB _found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.c
      ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.ui
      ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.qrc)
    list(APPEND _sources ${_found})
  endforeach()
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  set(_compiled ${_sources})
  list(FILTER _compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(_compiled)
    add_library(${TARGET} STATIC ${_sources})
    set(_scope PUBLIC)
  else()
    add_library(${TARGET} INTERFACE)
    set(_scope INTERFACE)
  endif()
  foreach(_dir ${ARGN})
    target_include_directories(${TARGET} ${_scope} ${CMAKE_CURRENT_SOURCE_DIR}/${_dir})
  endforeach()
  set(TESSALO_LIB_SCOPE ${_scope} PARENT_SCOPE)
endfunction()
