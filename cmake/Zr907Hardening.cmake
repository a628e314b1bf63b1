# Debian's hardening flags, as dpkg-buildflags gives them to Debian's own packages: fortified
# C library calls, the stack protector, read-only relocations and immediate binding. The whole
# optimised build gets them, so the tests run what the package ships and packaging a tested
# build does not rebuild it. Not for unoptimised builds (_FORTIFY_SOURCE needs optimisation)
# nor for the sanitizer build, whose checks replace them.
option(ZR907_HARDENING "Build optimised builds with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(ZR907_DPKG_BUILDFLAGS dpkg-buildflags)
if(ZR907_HARDENING AND NOT ZR907_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  if(NOT ZR907_DPKG_BUILDFLAGS)
    message(WARNING "dpkg-buildflags (package dpkg-dev) not found: building without Debian's hardening flags")
  else()
    set(ZR907_HARDENING_FLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      # Without the path maps: the build folder's path would only end up in ccache's key.
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
                ${ZR907_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      # Optimisation and debug information are the build type's.
      list(FILTER flags EXCLUDE REGEX "^-(O[0-9gsz]?|g[0-9]?)$")
      set(ZR907_HARDENING_${kind} ${flags})
    endforeach()
    add_compile_options(${ZR907_HARDENING_CPPFLAGS} ${ZR907_HARDENING_CXXFLAGS})
    add_link_options(${ZR907_HARDENING_LDFLAGS})
    message(STATUS "Hardening: ${ZR907_HARDENING_CPPFLAGS} ${ZR907_HARDENING_CXXFLAGS} ${ZR907_HARDENING_LDFLAGS}")
  endif()
endif()
