/*
 * Runs the guard against an in-memory clipboard and timers that move only when a test advances
 * them, so that times are checked to the millisecond. The tests follow a text from put() to its
 * clearing by the timer or by clearNow(), with another program's text, a second copy or a busy
 * clipboard coming between. The count of running timers shows that no clear is left waiting.
 */
#include "clipboard_guard.h"

#include <platform/memory/memory_services.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

// guard is declared last because it refers to the other two: it is destroyed first, and its
// destructor may still stop a timer in timers.
class Guard : public ::testing::Test {
protected:
    MemoryClipboard clipboard;
    ManualTimers timers;
    ClipboardGuard guard{clipboard, timers};
};

TEST_F(Guard, EmptiesTheClipboardWhenItsTimeIsUp) {
    ASSERT_TRUE(guard.put("s3cret", 15000));
    EXPECT_EQ(clipboard.content, "s3cret");
    EXPECT_TRUE(clipboard.marked);
    timers.advance(14999);
    EXPECT_EQ(clipboard.content, "s3cret");
    timers.advance(1);
    EXPECT_EQ(clipboard.content, std::nullopt);
    EXPECT_EQ(timers.runningCount(), 0u);
    EXPECT_FALSE(guard.holdsOwnText());
}

TEST_F(Guard, LeavesWhatAnotherProgramPutThereSince) {
    ASSERT_TRUE(guard.put("s3cret", 15000));
    timers.advance(5000);
    clipboard.setByAnotherProgram("their text");
    // The timer fires within this step, finds that the sequence number has moved on, and clears
    // nothing.
    timers.advance(20000);
    EXPECT_EQ(clipboard.content, "their text");
    EXPECT_EQ(timers.runningCount(), 0u);
    guard.clearNow(); // the lock
    EXPECT_EQ(clipboard.content, "their text");
}

TEST_F(Guard, TheLockEmptiesItAtOnceAndNothingIsLeftToFire) {
    ASSERT_TRUE(guard.put("s3cret", 15000));
    timers.advance(3000);
    guard.clearNow();
    EXPECT_EQ(clipboard.content, std::nullopt);
    EXPECT_EQ(timers.runningCount(), 0u);
    clipboard.setByAnotherProgram("later text");
    timers.advance(60000);
    EXPECT_EQ(clipboard.content, "later text");
}

TEST_F(Guard, ACopyAgainStartsTheTimeAfresh) {
    ASSERT_TRUE(guard.put("first", 15000));
    timers.advance(10000);
    ASSERT_TRUE(guard.put("second", 15000));
    timers.advance(10000); // 20 s after the first copy, 10 s after the second
    EXPECT_EQ(clipboard.content, "second");
    // The second put stopped the first timer; had it kept running, it would have emptied the
    // clipboard 5 s after the second copy.
    EXPECT_EQ(timers.runningCount(), 1u);
    timers.advance(5000);
    EXPECT_EQ(clipboard.content, std::nullopt);
}

TEST_F(Guard, ABusyClipboardIsTriedAgainUntilItIsFree) {
    ASSERT_TRUE(guard.put("s3cret", 15000));
    clipboard.busy = true;
    timers.advance(15000);
    EXPECT_EQ(clipboard.content, "s3cret");
    // The clear at 15000 failed and set a retry; this one fails as well and sets the next.
    timers.advance(ClipboardGuard::kRetryMs);
    EXPECT_EQ(clipboard.content, "s3cret");
    clipboard.busy = false;
    timers.advance(ClipboardGuard::kRetryMs);
    EXPECT_EQ(clipboard.content, std::nullopt);
    EXPECT_EQ(timers.runningCount(), 0u);

    // The lock finds it busy too: the retry empties it once it is free.
    ASSERT_TRUE(guard.put("again", 0));
    clipboard.busy = true;
    // put() with 0 started no timer, so the one that fires below was set by this failed clear.
    guard.clearNow();
    EXPECT_EQ(clipboard.content, "again");
    clipboard.busy = false;
    timers.advance(ClipboardGuard::kRetryMs);
    EXPECT_EQ(clipboard.content, std::nullopt);
}

TEST_F(Guard, ACopyThatFailedSchedulesNothing) {
    clipboard.setByAnotherProgram("their text");
    clipboard.busy = true;
    EXPECT_FALSE(guard.put("s3cret", 15000));
    EXPECT_EQ(timers.runningCount(), 0u);
    clipboard.busy = false;
    // The failed put recorded no sequence number, so the guard does not count the present text as
    // its own.
    guard.clearNow();
    EXPECT_EQ(clipboard.content, "their text");
}

TEST_F(Guard, NoTimeLeavesItUntilTheLock) {
    ASSERT_TRUE(guard.put("s3cret", 0));
    timers.advance(3600000);
    EXPECT_EQ(clipboard.content, "s3cret");
    EXPECT_TRUE(guard.holdsOwnText());
    guard.clearNow();
    EXPECT_EQ(clipboard.content, std::nullopt);
}

} // namespace
} // namespace ql
