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
    if (command != 0x05 && command != 0x10 && command != 0x21)
        return;

    const auto key = keyOf (command, bank, slot);
    auto again = key;
    abandoned.compare_exchange_strong (again, none);
    asked = key;
}

void TransferBook::clear()
{
    asked = none;
    abandoned = none;
}

void TransferBook::stop()
{
    abandoned = asked.exchange (none);
}

bool TransferBook::answers (Reply reply, int bank, int slot) const
{
    return asked.load() == keyOf (requestFor (reply), bank, slot);
}

bool TransferBook::takeLateAnswer (Reply reply, int bank, int slot)
{
    auto key = keyOf (requestFor (reply), bank, slot);
    return abandoned.compare_exchange_strong (key, none);
}
