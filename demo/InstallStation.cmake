# Install step: the demo description with its land polygons named where they are
# installed (ORBIKON_DEMO_STATION and ORBIKON_DATADIR come from demo/CMakeLists.txt).
set(share "${CMAKE_INSTALL_PREFIX}/${ORBIKON_DATADIR}/orbikon")
file(READ "${ORBIKON_DEMO_STATION}" text)
string(REPLACE "../tools/data/land/land-110m.json" "${share}/land-110m.json" text "${text}")
message(STATUS "Installing: $ENV{DESTDIR}${share}/station.toml")
file(WRITE "$ENV{DESTDIR}${share}/station.toml" "${text}")
