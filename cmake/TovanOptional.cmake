# Optional packages. The tool and both libraries need nothing but a compiler and CMake;
# tests, benchmarks and tools that need more are left out when their package is missing
# (or switched off with -DCMAKE_DISABLE_FIND_PACKAGE_<Name>=ON), and one line says which
# Debian package brings it.
#
#   tovan_optional_package(<Name> <debian package> <what is left out>
#                          [PKG_CONFIG <module>...] [<find_package arguments>...])
#
# Sets <Name>_FOUND for the caller. With PKG_CONFIG the modules are looked up through
# pkg-config and make up the imported target PkgConfig::<Name>.
function(tovan_optional_package name debianPackage leftOut)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "PKG_CONFIG")
  if(arg_PKG_CONFIG)
    set(${name}_FOUND FALSE)
    if(NOT CMAKE_DISABLE_FIND_PACKAGE_${name})
      find_package(PkgConfig QUIET)
      if(PkgConfig_FOUND)
        pkg_check_modules(${name} QUIET IMPORTED_TARGET GLOBAL ${arg_PKG_CONFIG})
      endif()
    endif()
  else()
    find_package(${name} QUIET ${arg_UNPARSED_ARGUMENTS})
  endif()
  if(NOT ${name}_FOUND)
    message(STATUS "Leaving out ${leftOut}: ${name} not found (Debian package ${debianPackage})")
  endif()
  set(${name}_FOUND ${${name}_FOUND} PARENT_SCOPE)
endfunction()
