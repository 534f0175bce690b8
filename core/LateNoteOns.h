#pragma once

#include "core/NoteKey.h"

#include <array>
#include <limits>

// How much later than played each on-screen key's last note-on started on the cable, whatever held
// it back (the order of what it follows, on the clock or on the sending thread, and the cable),
// until that key's note-off takes it: the note-off then starts no earlier than as much later than
// played, so that the note sounds for as long as the key was held. One thread uses it; it never
// allocates.
class LateNoteOns
{
public:
    // What a note-off takes while its note-on is judged to go but not handed over yet: it waits.
    static constexpr double onItsWay = std::numeric_limits<double>::infinity();

    // The key's note-on is judged to go, and then it is handed over, starting `late` ms after it was played.
    void judgedToGo (int key) noexcept { lateMs[(size_t) key] = onItsWay; }
    void handedOver (int key, double late) noexcept { lateMs[(size_t) key] = late > 0.0 ? late : 0.0; }

    // For the key's note-off: how much later than played it goes at the earliest (0 once taken), or onItsWay.
    double takeFor (int key) noexcept;

private:
    std::array<double, NoteKey::numKeys> lateMs {};
};
