# The page's build: the libraries built for the browser by scripts/web-libraries.sh into
# VANTREL_WEB_LIBS, under the names the desktop build's pkg-config targets have, and the asset
# generators of a host build (VANTREL_HOST_BUILD), which write the same files on either.
set(VANTREL_WEB_LIBS "" CACHE PATH "prefix of the libraries built for the browser")
set(VANTREL_HOST_BUILD "" CACHE PATH "a host build holding the asset generators")
if(NOT VANTREL_WEB_LIBS OR NOT VANTREL_HOST_BUILD)
  message(FATAL_ERROR "the page's build needs VANTREL_WEB_LIBS and VANTREL_HOST_BUILD")
endif()

function(web_library name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  set(libraries)
  foreach(file ${ARGN})
    list(APPEND libraries ${VANTREL_WEB_LIBS}/lib/${file})
  endforeach()
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${VANTREL_WEB_LIBS}/include;${VANTREL_WEB_LIBS}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${libraries}")
endfunction()
web_library(SDL2 libSDL2.a)
web_library(SPNG libspng.a libz.a)
web_library(XMP libxmp.a)
set_property(TARGET PkgConfig::SPNG APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS SPNG_STATIC)
# No threads in the page: the pieces that use them on the desktop take the page's way.
add_library(Threads::Threads INTERFACE IMPORTED)

foreach(tool tools/embed tools/gen-model/gen-model tools/gen-images/gen-images
             tools/songs/gen-songs)
  get_filename_component(name ${tool} NAME)
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${VANTREL_HOST_BUILD}/${tool})
endforeach()
# libxmp's header includes <emscripten.h> inside its extern "C" block, which C++ refuses; seen
# first, the include guard keeps it out of there.
set_property(TARGET PkgConfig::XMP APPEND PROPERTY INTERFACE_COMPILE_OPTIONS
  "SHELL:-include emscripten.h")
# emcc's own SDL headers (version 1) stay out of the include path: SDL2's are the ones above.
add_compile_options(-sUSE_SDL=0)
