# Codecs and tables that need nothing of JUCE but juce_core: pure functions over bytes. The fuzz
# build compiles only these; the plug-ins get them through the model and app libraries as well.
set(VORLAN_PURE_SOURCES
    model/InitProgram.cpp
    model/PackedData.cpp
    model/ParameterRanges.cpp
    model/ProgramRecord.cpp
    core/StateChunks.cpp
    core/SysexProtocol.cpp
)
