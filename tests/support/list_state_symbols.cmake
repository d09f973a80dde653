# Lists the symbols that the game's and the engine's libraries define (nm
# over their archives), for the test that finds globals a reset leaves
# changed (tests/support/program_start_state.cpp).
#   cmake -DNM=nm -DOUT=file "-DARCHIVES=a.a|b.a" -P list_state_symbols.cmake
string(REPLACE "|" ";" archives "${ARCHIVES}")
execute_process(COMMAND ${NM} --defined-only -A ${archives}
                OUTPUT_FILE ${OUT}.new RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed (${result}) over ${archives}")
endif()
file(RENAME ${OUT}.new ${OUT})
