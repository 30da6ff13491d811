# The ISP control library and the host framework the module links.
#   SENSOR_PLATFORM=sim       our stand-ins, built here (platform/isp, platform/host)
#   SENSOR_PLATFORM=external  the camera's own, nothing of platform/ is built: libispctrl.so
#                             with ia_ctrl.h and libhostfw.so with the framework's headers
#                             under SENSOR_PLATFORM_PREFIX (lib/ and include/; the cache
#                             variables SENSOR_ISP_LIBRARY, SENSOR_HOST_LIBRARY,
#                             SENSOR_ISP_INCLUDE_DIR and SENSOR_HOST_INCLUDE_DIR name other
#                             files), or, without a prefix, the CMake package sensorplatform
#                             giving sensorplatform::ispctrl and sensorplatform::hostfw.
# Either way the module links the targets ispctrl and hostfw.
set(SENSOR_PLATFORM "sim" CACHE STRING "ISP and host framework: sim or external")
set_property(CACHE SENSOR_PLATFORM PROPERTY STRINGS sim external)
set(SENSOR_PLATFORM_PREFIX "" CACHE PATH "Where the external platform is installed")

# Whether the installed package finds the platform by its package, or by the files found here.
set(SENSOR_PLATFORM_FROM_PACKAGE ON)

# sensor_external_library(<target> <variable prefix> <library> <header>)
function(sensor_external_library target var library header)
  set(hints HINTS ${SENSOR_PLATFORM_PREFIX} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_library(${var}_LIBRARY ${library} ${hints} PATH_SUFFIXES lib REQUIRED)
  find_path(${var}_INCLUDE_DIR ${header} ${hints} PATH_SUFFIXES include include/sensorplatform
    REQUIRED)
  add_library(sensorplatform::${target} SHARED IMPORTED GLOBAL)
  set_target_properties(sensorplatform::${target} PROPERTIES
    IMPORTED_LOCATION ${${var}_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${${var}_INCLUDE_DIR})
  message(STATUS "Platform ${target}: ${${var}_LIBRARY}, headers in ${${var}_INCLUDE_DIR}")
endfunction()

if(SENSOR_PLATFORM STREQUAL "sim")
  add_subdirectory(platform/isp)
  add_subdirectory(platform/host)
elseif(SENSOR_PLATFORM STREQUAL "external")
  if(SENSOR_PLATFORM_PREFIX)
    set(SENSOR_PLATFORM_FROM_PACKAGE OFF)
    sensor_external_library(ispctrl SENSOR_ISP ispctrl ia_ctrl.h)
    sensor_external_library(hostfw SENSOR_HOST hostfw TXMutex.h)
  else()
    find_package(sensorplatform CONFIG REQUIRED)
    set_target_properties(sensorplatform::ispctrl sensorplatform::hostfw PROPERTIES
      IMPORTED_GLOBAL TRUE)
    message(STATUS "Platform from ${sensorplatform_DIR}")
  endif()
  add_library(ispctrl ALIAS sensorplatform::ispctrl)
  add_library(hostfw ALIAS sensorplatform::hostfw)
else()
  message(FATAL_ERROR "SENSOR_PLATFORM is '${SENSOR_PLATFORM}': give sim or external")
endif()
