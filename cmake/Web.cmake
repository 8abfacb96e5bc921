# The browser build: the same engine and game compiled to WebAssembly with the web
# toolchain, talking to the browser directly. Included by the top CMakeLists.txt in
# place of the desktop's library look-ups when the toolchain is the web one.
#
# - The desktop's platform libraries (SQLite, libcurl, nettle, libsndfile, libzip,
#   zlib, threads) have no web build here. Their engine services have web
#   implementations (src/engine/web and the JavaScript in web/lib), so the library
#   names the folders link stand for nothing on the web.
# - JSON and formatting come from the same Debian headers as on the desktop, fmt in
#   its header-only form.
# - web/compat fills what the toolchain's older C++ library lacks (<coroutine> under
#   its final name, std::bit_cast); the coroutines' symmetric transfer needs tail calls.
# - No threads: a threaded build would need cross-origin isolation headers on every
#   page; the save writer runs its work between frames instead (SaveWriter).

set(DRAGONS_WEB ON)
set(DRAGONS_WEB_DIR ${CMAKE_SOURCE_DIR}/web)

# The persistent data folder inside the page's file system; IndexedDB backs it.
set(DRAGONS_WEB_DATA_DIR /data)
# Where the packaged files appear inside the page's file system.
set(DRAGONS_WEB_ASSETS_DIR /assets)

# Header trees the web compiler may see: only the libraries it can use, never the whole
# of /usr/include, whose C library headers would clash with the toolchain's own.
set(DRAGONS_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${DRAGONS_WEB_INCLUDE})
foreach(tree nlohmann fmt)
  if(NOT EXISTS /usr/include/${tree})
    message(FATAL_ERROR "/usr/include/${tree} is missing: run scripts/deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${tree} ${DRAGONS_WEB_INCLUDE}/${tree} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${DRAGONS_WEB_INCLUDE})
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt INTERFACE ${DRAGONS_WEB_INCLUDE})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)

foreach(lib SQLite::SQLite3 CURL::libcurl PkgConfig::NETTLE PkgConfig::SNDFILE PkgConfig::LIBZIP ZLIB::ZLIB
            Threads::Threads)
  add_library(${lib} INTERFACE IMPORTED)
endforeach()

add_compile_options(
  -fexceptions -mtail-call
  "SHELL:-include ${DRAGONS_WEB_DIR}/compat/WebCompat.h"
  -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM ${DRAGONS_WEB_DIR}/compat)
add_link_options(-fexceptions -mtail-call)

# The link step runs the toolchain's JavaScript tools, which find Debian's node modules
# only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The node programs' tests (web/CMakeLists.txt) run under ctest in build/web.
enable_testing()
