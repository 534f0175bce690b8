#pragma once

#include <juce_core/juce_core.h>

// The names the host shows for the 192 parameters; the empty text outside them.
namespace ParameterNames
{
    juce::String nameOf (int index);
}
