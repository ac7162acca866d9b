# Builds the demo's touch scene funi/drawer.fpe from its description
# (demo/touch/drawer.txt) and the pictures the generator drew, as a modder
# would build one.
#   cmake -DVLMTOOL=... -DDESCRIPTION=FILE -DSOURCES=DIR -DOUT=GAME_DIR -P pack_touch.cmake
# The description names its pictures beside itself, so it is copied to them.
file(COPY "${DESCRIPTION}" DESTINATION "${SOURCES}")
get_filename_component(name "${DESCRIPTION}" NAME)
file(MAKE_DIRECTORY "${OUT}/funi")
execute_process(
  COMMAND "${VLMTOOL}" fpe build "${SOURCES}/${name}" "${OUT}/funi/drawer.fpe"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vlmtool fpe build failed")
endif()
