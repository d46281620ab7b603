# The Debian package of the installed files, made by CMake's packager in the build folder:
#   cpack -G DEB
# gives tovanchart_<version>_<architecture>.deb with the tools, their man pages, the libraries
# with their headers, CMake package and pkg-config files, under /usr. Its dependencies are
# found from the binaries by dpkg-shlibdeps (Debian package dpkg-dev), never written by hand.
# What it installs is stripped (see tovan_install_library): the programs and the converter
# module carry no symbols or debugging information, the static libraries no debugging
# information.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "character charts of fonts for TOVAN page printers")
set(CPACK_PACKAGE_DESCRIPTION "tovanchart writes TOVAN jobs that print a chart of every character
of a printer-resident font, or of a TrueType font downloaded into the job.
tovandump shows what a job says and rebuilds the fonts it downloads;
tovanview draws its pages into PDF or PNG. The libraries the tools are
built on come with them, for other programs: the TOVAN stream writer,
the TrueType download library and the job reader.")
set(TOVAN_PACKAGE_CONTACT "tovanchart maintainers <maintainers@tovanchart.invalid>"
    CACHE STRING "The maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT "${TOVAN_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
