/*
 * Checks object lifetime by counting live objects around each step: creation puts an object in the
 * autorelease pool, clearing the pool drops the pool's hold, and a smart pointer keeps the object
 * past that. Each test compares with a count taken at its own start, so objects left alive
 * elsewhere do not disturb it.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "core/Ref.h"

namespace {

struct Counted : kb::Ref {
    bool init(bool ok = true) { return ok; }
};

static_assert(!std::is_copy_constructible_v<kb::Ref>);

TEST(Ref, CreateAutoreleasesAndPoolDrainFrees) {
    long before = kb::Ref::getLiveCount();
    Counted* c = kb::createAutoreleased<Counted>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(kb::AutoreleasePool::getInstance().contains(c));
    EXPECT_EQ(kb::Ref::getLiveCount(), before + 1);
    kb::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(kb::Ref::getLiveCount(), before);
}

TEST(Ref, FailedInitReturnsNullAndDestroys) {
    long before = kb::Ref::getLiveCount();
    EXPECT_EQ(kb::createAutoreleased<Counted>(false), nullptr);
    EXPECT_EQ(kb::Ref::getLiveCount(), before);
}

TEST(Ref, RefPtrKeepsObjectAcrossDrain) {
    long before = kb::Ref::getLiveCount();
    kb::RefPtr<Counted> held = kb::createAutoreleased<Counted>();
    kb::AutoreleasePool::getInstance().clear();
    ASSERT_TRUE(held);
    // The pool's reference went with the drain, so only the one taken by held remains.
    EXPECT_EQ(held->getReferenceCount(), 1u);
    kb::RefPtr<Counted> copy = held;
    EXPECT_EQ(held->getReferenceCount(), 2u);
    copy = nullptr;
    held.reset();
    EXPECT_EQ(kb::Ref::getLiveCount(), before);
}

}  // namespace
