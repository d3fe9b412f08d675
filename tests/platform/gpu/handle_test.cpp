/*
 * Checks gpu::Handle's reference rules against a counter in plain memory. Acquiring adopts the
 * existing reference without adding one, copies add one, moves transfer it and empty the source,
 * and destruction, reset or reassignment release it.
 */
#include "platform/gpu/handle.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

// A stand-in object with a visible reference count, to check the handle's ownership rules without a GPU.
struct FakeObject {
    // Starts at 1, the reference that acquire adopts, so a correct handle brings it back to 0.
    int references = 1;
};
using FakeRaw = FakeObject*;
void add_ref(FakeRaw object) {
    ++object->references;
}
void release(FakeRaw object) {
    --object->references;
}
using FakeHandle = gpu::Handle<FakeRaw, add_ref, release>;

TEST(HandleTest, AcquireAdoptsAndDestructionReleases) {
    FakeObject object;
    {
        auto handle = FakeHandle::acquire(&object);
        EXPECT_EQ(object.references, 1);
        EXPECT_EQ(handle.get(), &object);
    }
    EXPECT_EQ(object.references, 0);
}

TEST(HandleTest, CopyAddsAReferenceAndMoveEmptiesTheSource) {
    FakeObject object;
    auto first = FakeHandle::acquire(&object);
    FakeHandle copy = first;
    EXPECT_EQ(object.references, 2);
    FakeHandle moved = std::move(first);
    EXPECT_EQ(object.references, 2);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): the moved-from state is what is tested
    EXPECT_TRUE(moved);
    copy.reset();
    EXPECT_EQ(object.references, 1);
}

TEST(HandleTest, AssignmentReleasesTheOldObjectAndSurvivesSelfAssignment) {
    FakeObject a;
    FakeObject b;
    auto handle = FakeHandle::acquire(&a);
    auto other = FakeHandle::acquire(&b);
    handle = other;
    // The old object a is released before or while b is shared, and the copy adds b's second
    // reference.
    EXPECT_EQ(a.references, 0);
    EXPECT_EQ(b.references, 2);
    // Self-assignment must neither release nor add, or b's count would drift from 2.
    handle = handle;
    EXPECT_EQ(b.references, 2);
    handle = std::move(handle);
    EXPECT_EQ(b.references, 2);
    // Assigning an empty handle releases the one reference that other held.
    other = FakeHandle();
    EXPECT_EQ(b.references, 1);
}

}  // namespace
}  // namespace gf
