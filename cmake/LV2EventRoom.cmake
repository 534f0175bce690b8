# Run after JUCE's LV2 helper has written dsp.ttl: the helper sizes the event ports from the
# parameter objects, and indexed parameters have none, so it asks hosts for too little room to
# hear every parameter change of one block. This asks for what the helper asks for when it counts
# them: 72 bytes a value and 8192 for the rest.
# -DTTL=<bundle>/dsp.ttl -DPARAMETERS=<number of host parameters>
math(EXPR wanted "${PARAMETERS} * 72 + 8192")
file(READ "${TTL}" text)
string(REGEX MATCHALL "rsz:minimumSize [0-9]+" sizes "${text}")
if(NOT sizes)
    message(FATAL_ERROR "${TTL} names no event port size")
endif()
foreach(size IN LISTS sizes)
    string(REGEX REPLACE "[^0-9]" "" bytes "${size}")
    if(bytes LESS wanted)
        string(REPLACE "${size} ;" "rsz:minimumSize ${wanted} ;" text "${text}")
    endif()
endforeach()
file(WRITE "${TTL}" "${text}")
