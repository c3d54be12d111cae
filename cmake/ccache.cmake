# Compiles through ccache when it is installed, in every build folder
# (build, build-release, build-asan, build-fuzz) and whatever configured it.
# CCACHE_BASEDIR is the folder above the source tree unless it is set when
# configuring: ccache then finds the objects another checkout of the tree
# beside this one already compiled (worktrees under one parent folder share
# their hits). VELIX6_CCACHE=OFF compiles without it.
option(VELIX6_CCACHE "Compile through ccache when it is installed" ON)
find_program(VELIX6_CCACHE_PROGRAM ccache)
if(VELIX6_CCACHE AND VELIX6_CCACHE_PROGRAM)
  if(DEFINED ENV{CCACHE_BASEDIR})
    set(velix6_ccache_base "$ENV{CCACHE_BASEDIR}")
  else()
    get_filename_component(velix6_ccache_base "${PROJECT_SOURCE_DIR}" DIRECTORY)
  endif()
  # A plain variable: it also stands above a launcher an older configuration
  # left in the cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${velix6_ccache_base};${VELIX6_CCACHE_PROGRAM}")
endif()
