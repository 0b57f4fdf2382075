# The unit of every unit code, read from the code table of docs/units.md (its one source) into a
# table the kernel compiles in, OUTPUT_DIR/kernel/unit_codes.inc: {"TE1", "°C", "K, °F"}, ...
# Used by the kernel's build and by the fuzz programs' own build.
function(vornax_generate_unit_codes units_doc output_dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${units_doc})
  file(STRINGS ${units_doc} VORNAX_UNIT_ROWS ENCODING UTF-8 REGEX "^\\| [^|]+ \\| `")
  set(VORNAX_UNIT_ENTRIES "")
  foreach(row IN LISTS VORNAX_UNIT_ROWS)
    if(NOT row MATCHES "^\\| [^|]+ \\| ([^|]+) \\| ([^|]+) \\| ([^|]*)\\|$")
      message(FATAL_ERROR "docs/units.md: a row of the code table has not four columns: ${row}")
    endif()
    set(codes "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" unit)
    string(STRIP "${CMAKE_MATCH_3}" shown)
    string(REGEX MATCHALL "`[A-Z0-9]+`" code_list "${codes}")
    foreach(code IN LISTS code_list)
      string(REPLACE "`" "" code "${code}")
      string(APPEND VORNAX_UNIT_ENTRIES "    {\"${code}\", \"${unit}\", \"${shown}\"},\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${output_dir}/kernel/unit_codes.inc
       CONTENT "// Generated from docs/units.md by cmake/unit_codes.cmake; edit the table there.\n${VORNAX_UNIT_ENTRIES}")
endfunction()
