# How the module's own code is compiled and linked. libsensordll.so sits on a
# small flash partition on every camera, so it carries nothing it never uses.
#
# The module throws nothing and asks no type at run time (statuses are ints,
# it has no classes with virtual functions of its own), so its code has no
# unwind tables and no type records. An exception from below it, an
# allocation failing inside std::string, ends the process at the module's
# frame instead of unwinding through it and leaving its state half changed.
set(SENSOR_MODULE_COMPILE_OPTIONS -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections)
# The module keeps to ISO C++17 (-Wpedantic); scripts/lint.sh builds it with
# SENSOR_WERROR so that a warning fails the check.
list(APPEND SENSOR_MODULE_COMPILE_OPTIONS -Wpedantic)
option(SENSOR_WERROR "Fail the module's build on any compiler warning" OFF)
if(SENSOR_WERROR)
  list(APPEND SENSOR_MODULE_COMPILE_OPTIONS -Werror)
endif()
# Calls between the module's exported functions bind inside the library, not
# through the PLT, and sections nothing uses are dropped.
set(SENSOR_MODULE_LINK_OPTIONS -Wl,--gc-sections -Wl,-Bsymbolic-functions)

# A camera build (MinSizeRel) optimises the module as one program. The objects
# stay fat, so the tests link the same units without link-time optimisation.
if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND NOT SENSOR_SANITIZE)
  list(APPEND SENSOR_MODULE_COMPILE_OPTIONS -flto -ffat-lto-objects)
  list(APPEND SENSOR_MODULE_LINK_OPTIONS -flto)
endif()

# sensor_module_code(<target>...): targets whose code goes into libsensordll.so.
function(sensor_module_code)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE ${SENSOR_MODULE_COMPILE_OPTIONS})
  endforeach()
endfunction()
