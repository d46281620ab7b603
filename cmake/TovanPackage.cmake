# The installed package: the tools with a man page each, the libraries with their public
# headers under include/tovan, a CMake package (find_package(tovan CONFIG) gives
# tovan::streamwriter, tovan::tovanttlib and tovan::jobreader) and a pkg-config file for
# each library, named as the library file is.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TOVAN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/tovan)
set(TOVAN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tovan)

# tovan_install_library(<target> DESCRIPTION <text> HEADERS <header>... [REQUIRES <module>...])
# Gives a library of the current folder what its callers need (the include folder, in the
# project or installed, and C++20), installs it with the headers a caller includes, as
# <folder>/<header> beneath the package's include folder, and writes its pkg-config file.
# REQUIRES names the pkg-config modules of the libraries it links publicly.
function(tovan_install_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION" "HEADERS;REQUIRES")
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${TOVAN_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  # A library built with sanitizers needs their runtimes wherever it is linked.
  target_link_options(${target} INTERFACE ${TOVAN_SANITIZER_FLAGS})

  install(TARGETS ${target} EXPORT tovanTargets)
  # A stripped installation (cmake --install --strip, and the Debian package) strips the
  # programs and modules whole; a static library keeps the symbols that linking with it
  # needs and loses only its debugging information, as Debian's own -dev packages do.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY" AND CMAKE_STRIP)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")
  endif()
  install(FILES ${arg_HEADERS} DESTINATION ${TOVAN_INSTALL_INCLUDEDIR}/${folder})

  get_target_property(pcName ${target} OUTPUT_NAME)
  if(NOT pcName)
    set(pcName ${target})
  endif()
  set(pcDescription "${arg_DESCRIPTION}")
  list(JOIN arg_REQUIRES " " pcRequires)
  list(JOIN TOVAN_SANITIZER_FLAGS " " pcLinkOptions)
  # The prefix is found from the file's own place, so the package can be installed anywhere.
  file(RELATIVE_PATH pcPrefix "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" pcPrefix "${pcPrefix}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/library.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pcName}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pcName}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# tovan_man_page(<tool> HELP <option>)
# Writes the tool's man page (section 1) from the page's own text, <folder>/<tool>.1.in, and
# the help text the built tool prints for <option> (see manpage.cmake), again whenever either
# changes, and installs it. An option is added to the man page by adding it to the help.
function(tovan_man_page tool)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HELP" "")
  set(page ${CMAKE_CURRENT_SOURCE_DIR}/${tool}.1.in)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${tool}.1)
  set(script ${PROJECT_SOURCE_DIR}/cmake/manpage.cmake)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:${tool}> -DNAME=${tool} -DHELP=${arg_HELP}
            -DVERSION=${PROJECT_VERSION} -DPAGE=${page} -DOUTPUT=${output} -P ${script}
    DEPENDS ${tool} ${page} ${script}
    COMMENT "Writing the man page of ${tool}"
    VERBATIM)
  add_custom_target(${tool}_man_page ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The CMake package of every library installed with tovan_install_library.
function(tovan_install_package)
  install(EXPORT tovanTargets NAMESPACE tovan:: DESTINATION ${TOVAN_INSTALL_CMAKEDIR})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tovanConfig.cmake.in
    ${PROJECT_BINARY_DIR}/tovanConfig.cmake INSTALL_DESTINATION ${TOVAN_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/tovanConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/tovanConfig.cmake ${PROJECT_BINARY_DIR}/tovanConfigVersion.cmake
    DESTINATION ${TOVAN_INSTALL_CMAKEDIR})
endfunction()
