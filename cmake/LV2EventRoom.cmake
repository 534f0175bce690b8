# Run after JUCE's LV2 helper has written dsp.ttl: the helper sizes the event ports from the
# parameter objects, and indexed parameters have none, so it asks hosts for too little room to
# hear every parameter change of one block. This asks for what the helper asks for when it counts
# them: 72 bytes a value and 8192 for the rest (or more, where the helper already asks for more).
# -DTTL=<bundle>/dsp.ttl -DPARAMETERS=<number of host parameters>
math(EXPR room "${PARAMETERS} * 72 + 8192")
set(sizePattern "rsz:minimumSize[ \t\r\n]+[0-9]+")
file(READ "${TTL}" text)
string(REGEX MATCHALL "${sizePattern}" sizes "${text}")
foreach(size IN LISTS sizes)
    string(REGEX REPLACE "[^0-9]" "" bytes "${size}")
    if(bytes GREATER room)
        set(room ${bytes})
    endif()
endforeach()
string(REGEX REPLACE "${sizePattern}" "rsz:minimumSize ${room}" text "${text}")
file(WRITE "${TTL}" "${text}")

# Whatever form the helper wrote them in, the bundle ends with its two event ports, and only
# those, at that size; anything else stops the build.
file(READ "${TTL}" written)
string(REGEX MATCHALL "rsz:minimumSize" named "${written}")
string(REGEX MATCHALL "${sizePattern}" sizes "${written}")
list(LENGTH named count)
if(NOT count EQUAL 2 OR NOT sizes STREQUAL "rsz:minimumSize ${room};rsz:minimumSize ${room}")
    message(FATAL_ERROR "${TTL} does not give its two event ports ${room} bytes: ${count} sizes, ${sizes}")
endif()
