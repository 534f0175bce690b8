/*
 * Hands each key's lateness to its note-off once and resets it to 0, but leaves onItsWay in place.
 */
#include "core/LateNoteOns.h"

double LateNoteOns::takeFor (int key) noexcept
{
    auto& late = lateMs[(size_t) key];

    if (late == onItsWay)
        return late;

    const auto taken = late;
    late = 0.0;
    return taken;
}
