# ARM Linux cameras (armhf) with Debian's cross compiler. The target's
# libraries come from Debian's armhf multiarch packages under
# /usr/lib/arm-linux-gnueabihf, which CMake searches by CMAKE_LIBRARY_ARCHITECTURE.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# pkg-config describes the target's libraries, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig")

# Test programs run under user-mode emulation. No -L: qemu finds the armhf
# loader and libraries that multiarch installed, and threaded programs crash
# when it is pointed at the cross toolchain's own copies instead.
find_program(SENSOR_QEMU_ARM qemu-arm)
if(SENSOR_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SENSOR_QEMU_ARM})
endif()

# GCC's notes that the ARM argument passing of some types changed in GCC 7
# concern only mixing objects built before and after it.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
