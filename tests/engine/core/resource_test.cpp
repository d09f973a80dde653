/*
 * Tests ResourceList, a doubly linked list of reference-counted ResourceObject nodes, together
 * with Release, which unlinks a node from its list when it deletes it. Tracked adds its id to a
 * shared vector when destroyed. It may also hold one reference to another node and release it in
 * its destructor, which lets a test set off chains of deletions during a list walk. Nodes are made
 * with new, start with one reference and are pushed onto the fixture's list, and Ids walks the
 * list from head to tail.
 */
#include "engine/core/resource.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/owned_list.h"

namespace {

// A resource that records its deletion and may hold a reference to another.
struct Tracked : ResourceObject {
    // The log points at the fixture's vector, which must outlive every node.
    Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
    ~Tracked() override {
        log->push_back(id);
        // Releasing here can delete another node of the same list in the middle of ReleaseAll's
        // walk.
        if (held) held->Release();
    }
    std::vector<int>* log;
    int id;
    ResourceObject* held = nullptr;
};

struct ResourceListTest : ::testing::Test {
    std::vector<int> deleted;
    test::OwnedList list;
    Tracked* Make(int id, ResourceList& into) {
        auto* t = new Tracked(&deleted, id);
        into.PushBack(t);
        return t;
    }
    std::vector<int> Ids(const ResourceList& l) {
        std::vector<int> ids;
        // The cast holds because only Tracked nodes are ever pushed in these tests.
        for (ResourceObject* n = l.GetHead(); n; n = n->next) ids.push_back(static_cast<Tracked*>(n)->id);
        return ids;
    }
};

TEST_F(ResourceListTest, PushFrontAndBackKeepOrderAndCount) {
    Make(2, list);
    Make(3, list);
    auto* first = new Tracked(&deleted, 1);
    list.PushFront(first);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.GetCount(), 3);
    // GetAt takes a zero-based index; 3, which equals the count, and -1 both give nullptr.
    EXPECT_EQ(list.GetAt(0), first);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(static_cast<Tracked*>(list.tail)->id, 3);
}

TEST_F(ResourceListTest, PushBackMovesANodeBetweenLists) {
    test::OwnedList other;
    Tracked* moving = Make(1, list);
    Make(2, list);
    // PushBack of a node that is already listed first detaches it from its old list. It returns
    // the new list's count, and the old list is left with node 2 as head and tail.
    EXPECT_EQ(other.PushBack(moving), 1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{2}));
    EXPECT_EQ(moving->ownerList, &other);
    EXPECT_EQ(list.head, list.tail);
    EXPECT_EQ(list.head->prev, nullptr);
}

TEST_F(ResourceListTest, RemoveFromHeadMiddleAndTail) {
    Tracked* a = Make(1, list);
    Tracked* b = Make(2, list);
    Tracked* c = Make(3, list);
    Tracked* d = Make(4, list);
    list.Remove(b);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3, 4}));
    list.Remove(d);
    EXPECT_EQ(list.tail, c);
    EXPECT_EQ(c->next, nullptr);
    list.Remove(a);
    EXPECT_EQ(list.head, c);
    EXPECT_EQ(c->prev, nullptr);
    // Remove returns the count left and does not delete the node, so the test deletes all four
    // itself.
    EXPECT_EQ(list.Remove(c), 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    for (Tracked* t : {a, b, c, d}) delete t;
}

TEST_F(ResourceListTest, ReleaseReturnsZeroExactlyWhenDeleted) {
    Tracked* only = Make(1, list);
    // After AddRef the count is 2. Release returns the count left, and only the drop to 0 deletes
    // the node and unlinks it.
    only->AddRef();
    EXPECT_EQ(only->Release(), 1);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(only->Release(), 0);
    EXPECT_EQ(deleted, (std::vector<int>{1}));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
}

TEST_F(ResourceListTest, ReleaseAllDeletesInOrderFromHead) {
    Make(1, list);
    Make(2, list);
    Make(3, list);
    list.ReleaseAll();
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ResourceListTest, ReleaseAllSurvivesACascadeIntoTheSameList) {
    // Node 1 holds the only reference of node 2 (and node 2 of node 3): deleting
    // the head deletes its successors during the walk.
    Tracked* a = Make(1, list);
    Tracked* b = Make(2, list);
    Tracked* c = Make(3, list);
    Make(4, list);
    a->held = b;
    b->held = c;
    // Deleting node 1 releases node 2, which releases node 3, all within the first step. The walk
    // must still reach node 4, and the order 1, 2, 3, 4 must hold.
    list.ReleaseAll();
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.head, nullptr);
}

TEST_F(ResourceListTest, ReleaseAllDetachesASurvivor) {
    Tracked* kept = Make(1, list);
    kept->AddRef();
    // The extra reference keeps the node alive, but ReleaseAll clears its ownerList, so the later
    // final Release deletes it without unlinking it from the list.
    list.ReleaseAll();
    EXPECT_EQ(kept->ownerList, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(kept->Release(), 0);  // must not touch the emptied list
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
