#include "core/TransferBook.h"

namespace
{
constexpr int requestFor (TransferBook::Reply reply)
{
    switch (reply)
    {
        case TransferBook::Reply::programDump:  return 0x05;
        case TransferBook::Reply::name:         return 0x10;
        case TransferBook::Reply::comboDump:    return 0x21;
    }

    return 0;
}
}

int TransferBook::keyOf (int command, int bank, int slot)
{
    return ((command & 0xFF) << 16) | ((bank & 0xFF) << 8) | (slot & 0xFF);
}

void TransferBook::noteRequest (int command, int bank, int slot)
{
    if (command == 0x05 || command == 0x10 || command == 0x21)
        asked = keyOf (command, bank, slot);
}

void TransferBook::clear()
{
    asked = none;
}

bool TransferBook::answers (Reply reply, int bank, int slot) const
{
    return asked.load() == keyOf (requestFor (reply), bank, slot);
}
