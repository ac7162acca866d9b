# Builds the demo's movie entry A_STARS from the frames and sound track the
# generator wrote, and packs it into vg_anim.vlm.
#   cmake -DVLMTOOL=... -DSOURCES=DIR -DOUT=GAME_DIR -P pack_movie.cmake
# The period and the resynchronisation interval match demo/generator/movie.h.
file(GLOB frames "${SOURCES}/frame*.png")
list(SORT frames)
if(NOT frames)
  message(FATAL_ERROR "no movie frames in ${SOURCES}")
endif()
set(entry "${SOURCES}/A_STARS.entry")
execute_process(
  COMMAND "${VLMTOOL}" movie "${entry}" --period 80 --resync 5 ${frames} --sound "${SOURCES}/sound.wav"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vlmtool movie failed")
endif()
execute_process(COMMAND "${VLMTOOL}" pack "${OUT}/vg_anim.vlm" "${entry}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vlmtool pack failed")
endif()
