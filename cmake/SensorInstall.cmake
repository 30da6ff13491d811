# cmake --install: the module with its headers under include/sensordll, the CMake package
# sensordll (sensordll::sensordll) and sensordll.pc. With the stand-ins, they install as the
# component "platform" with their own package sensorplatform, laid out as a camera vendor's
# would be, so that an external build can use them.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/sensordll)
set(platform_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/sensorplatform)

install(TARGETS sensordll tinyxml_sys EXPORT sensordll-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sensordll)
install(FILES include/ISensorController.h include/SensorExport.h include/SensorFile.h
  include/SensorFlushResult.h include/SensorKeyVal.h include/SensorSchemeKeys.h include/SensorTypes.h
  include/sensor.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/sensordll COMPONENT sensordll)
install(EXPORT sensordll-targets NAMESPACE sensordll:: DESTINATION ${package_dir}
  COMPONENT sensordll)

# The package and pkg-config file name the platform as this build found it.
if(SENSOR_PLATFORM STREQUAL "sim")
  set(pc_platform_cflags "-I\${prefix}/${platform_include_dir}")
  set(pc_platform_libs "-lhostfw -lispctrl")
elseif(SENSOR_PLATFORM_FROM_PACKAGE)
  foreach(lib ispctrl hostfw)
    get_target_property(location sensorplatform::${lib} LOCATION)
    get_target_property(includes sensorplatform::${lib} INTERFACE_INCLUDE_DIRECTORIES)
    list(APPEND pc_platform_libs ${location})
    list(APPEND pc_platform_includes ${includes})
  endforeach()
else()
  set(pc_platform_libs ${SENSOR_HOST_LIBRARY} ${SENSOR_ISP_LIBRARY})
  set(pc_platform_includes ${SENSOR_HOST_INCLUDE_DIR} ${SENSOR_ISP_INCLUDE_DIR})
endif()
if(NOT SENSOR_PLATFORM STREQUAL "sim")
  list(REMOVE_DUPLICATES pc_platform_includes)
  list(TRANSFORM pc_platform_includes PREPEND "-I")
  list(JOIN pc_platform_includes " " pc_platform_cflags)
  list(JOIN pc_platform_libs " " pc_platform_libs)
endif()

configure_package_config_file(cmake/sensordllConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/sensordllConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/sensordllConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
# Relative to its own folder, so that the file holds wherever the tree is installed.
file(RELATIVE_PATH pc_prefix_from_pcfiledir /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" pc_prefix_from_pcfiledir ${pc_prefix_from_pcfiledir})
configure_file(cmake/sensordll.pc.in ${CMAKE_CURRENT_BINARY_DIR}/sensordll.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sensordllConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/sensordllConfigVersion.cmake
  DESTINATION ${package_dir} COMPONENT sensordll)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sensordll.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT sensordll)

if(SENSOR_PLATFORM STREQUAL "sim")
  set(platform_dir ${CMAKE_INSTALL_LIBDIR}/cmake/sensorplatform)
  install(TARGETS ispctrl hostfw EXPORT sensorplatform-targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT platform
    INCLUDES DESTINATION ${platform_include_dir})
  install(DIRECTORY platform/isp/include/ platform/host/include/
    DESTINATION ${platform_include_dir} COMPONENT platform)
  install(EXPORT sensorplatform-targets NAMESPACE sensorplatform:: DESTINATION ${platform_dir}
    FILE sensorplatformConfig.cmake COMPONENT platform)
endif()
