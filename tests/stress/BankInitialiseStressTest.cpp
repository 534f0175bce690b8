#include "model/Bank_Program.h"
#include "model/ProgramRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// "Initialize Program Bank" on a bank that another thread reads: the bank stays full the whole
// time, so a dump arriving meanwhile lands in its slot and never runs off the end.
TEST (BankInitialiseStress, AFullBankNeverLooksEmptyWhileItIsInitialised)
{
    Bank_Program bank ("Program Bank A");
    bank.initializeBank();
    ASSERT_EQ (bank.data.size(), ProgramRecord::bankDataSize);

    std::atomic<bool> running { true };
    std::atomic<int> smallest { bank.data.size() };

    std::thread reader ([&]
    {
        while (running)
            smallest = std::min (smallest.load(), bank.data.size());
    });

    for (int i = 0; i < 2000; ++i)
        bank.initializeBank();

    running = false;
    reader.join();

    EXPECT_EQ (smallest.load(), ProgramRecord::bankDataSize);
    EXPECT_EQ (bank.getProgramName (127), "Untitled        ");
    EXPECT_EQ (bank.editBuffer.size(), ProgramRecord::size);
}
