# Warning flags for the project's own targets (not for third-party code).
add_library(tervale_warnings INTERFACE)
target_compile_options(tervale_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion
                                                  -Wnon-virtual-dtor -Wold-style-cast)
if(TERVALE_WERROR)
  target_compile_options(tervale_warnings INTERFACE -Werror)
endif()

# The engine must stay free of Qt: fail the configure step if a source of the
# given target includes a Qt header or the target links a Qt library.
function(tervale_forbid_qt target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(IS_ABSOLUTE "${source}")
      set(path "${source}")
    else()
      set(path "${sourceDir}/${source}")
    endif()
    file(STRINGS "${path}" qtIncludes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Q[A-Za-z]*")
    if(qtIncludes)
      message(FATAL_ERROR "${target} must not use Qt, but ${path} includes: ${qtIncludes}")
    endif()
  endforeach()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  foreach(library IN LISTS libraries)
    if(library MATCHES "Qt[0-9]*::")
      message(FATAL_ERROR "${target} must not link Qt, but links ${library}")
    endif()
  endforeach()
endfunction()

# GCC 12 reports -Wrestrict falsely on std::string concatenation at -O2 and
# above (GCC bug 105329); the check is dropped for that compiler only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tervale_warnings INTERFACE -Wno-restrict)
endif()
