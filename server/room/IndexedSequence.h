#pragma once
// A sequence whose elements stay where they are in memory and can each be moved to any position in
// O(log n): an implicit treap (a randomised balanced tree ordered by position) with parent links, so an
// element found through a hash index knows its own position. A board's drawing order lives in one, since a
// member may reorder objects of a board that holds a hundred thousand. Used on one thread only.

#include <cstdint>
#include <utility>

namespace roomd {

template <typename T>
class TIndexedSequence {
public:
    struct Node {
        T value;

    private:
        friend class TIndexedSequence;
        template <typename... Args>
        explicit Node(std::uint32_t priority, Args&&... args)
            // Braces, so that aggregates build with compilers before parenthesised aggregate initialisation (the
            // clang of the fuzz tree).
            : value{std::forward<Args>(args)...}, m_priority(priority) {}
        Node* m_left = nullptr;
        Node* m_right = nullptr;
        Node* m_parent = nullptr;
        std::uint32_t m_priority;
        std::size_t m_size = 1;
    };

    TIndexedSequence() = default;
    ~TIndexedSequence() { clear(); }
    TIndexedSequence(const TIndexedSequence&) = delete;
    TIndexedSequence& operator=(const TIndexedSequence&) = delete;

    std::size_t size() const { return sizeOf(m_root); }
    bool empty() const { return !m_root; }

    /// Appends an element; the node stays valid until it is erased.
    template <typename... Args>
    Node* emplaceBack(Args&&... args) {
        Node* n = new Node(nextPriority(), std::forward<Args>(args)...);
        setRoot(merge(m_root, n));
        return n;
    }
    void erase(Node* n) { delete detach(n); }
    /// Moves the element so that `position` others come before it (the end when position is past it).
    void move(Node* n, std::size_t position) {
        detach(n);
        auto [left, right] = split(m_root, position);
        setRoot(merge(merge(left, n), right));
    }
    /// How many elements come before this one.
    std::size_t position(const Node* n) const {
        std::size_t pos = sizeOf(n->m_left);
        for (const Node* child = n; child->m_parent; child = child->m_parent)
            if (child == child->m_parent->m_right)
                pos += sizeOf(child->m_parent->m_left) + 1;
        return pos;
    }
    void clear() {
        destroy(m_root);
        m_root = nullptr;
    }
    /// Calls f(value) for every element in order; iterative, so depth never matters.
    template <typename F>
    void forEach(F&& f) const {
        const Node* n = m_root;
        const Node* from = nullptr;
        while (n) {
            const bool down = from == n->m_parent;
            if (down && n->m_left) {
                from = n;
                n = n->m_left;
                continue;
            }
            if (down || from == n->m_left) {
                f(n->value);
                if (n->m_right) {
                    from = n;
                    n = n->m_right;
                    continue;
                }
            }
            from = n;
            n = n->m_parent;
        }
    }

private:
    static std::size_t sizeOf(const Node* n) { return n ? n->m_size : 0; }
    static void adopt(Node* n) {
        n->m_size = 1 + sizeOf(n->m_left) + sizeOf(n->m_right);
        if (n->m_left)
            n->m_left->m_parent = n;
        if (n->m_right)
            n->m_right->m_parent = n;
    }
    void setRoot(Node* n) {
        m_root = n;
        if (n)
            n->m_parent = nullptr;
    }
    // Depth is O(log n) with high probability, so the recursions stay shallow.
    static Node* merge(Node* a, Node* b) {
        if (!a || !b)
            return a ? a : b;
        if (a->m_priority > b->m_priority) {
            a->m_right = merge(a->m_right, b);
            adopt(a);
            return a;
        }
        b->m_left = merge(a, b->m_left);
        adopt(b);
        return b;
    }
    /// The first `count` elements and the rest.
    static std::pair<Node*, Node*> split(Node* n, std::size_t count) {
        if (!n)
            return {nullptr, nullptr};
        if (sizeOf(n->m_left) >= count) {
            auto [left, right] = split(n->m_left, count);
            n->m_left = right;
            adopt(n);
            if (left)
                left->m_parent = nullptr;
            return {left, n};
        }
        auto [left, right] = split(n->m_right, count - sizeOf(n->m_left) - 1);
        n->m_right = left;
        adopt(n);
        if (right)
            right->m_parent = nullptr;
        return {n, right};
    }
    /// Takes the node out of the tree and returns it, alone.
    Node* detach(Node* n) {
        const std::size_t pos = position(n);
        auto [left, rest] = split(m_root, pos);
        auto [self, right] = split(rest, 1);
        setRoot(merge(left, right));
        self->m_left = self->m_right = self->m_parent = nullptr;
        self->m_size = 1;
        return self;
    }
    static void destroy(Node* n) {
        // Iterative, so clearing a large board cannot exhaust the stack however the tree is shaped.
        while (n) {
            if (n->m_left) {
                Node* l = n->m_left;
                n->m_left = l->m_right;
                l->m_right = n;
                n = l;
            } else {
                Node* r = n->m_right;
                delete n;
                n = r;
            }
        }
    }
    std::uint32_t nextPriority() {
        // xorshift32: priorities only need to look random to the tree, not to an attacker, who cannot see them.
        m_seed ^= m_seed << 13;
        m_seed ^= m_seed >> 17;
        m_seed ^= m_seed << 5;
        return m_seed;
    }

    Node* m_root = nullptr;
    std::uint32_t m_seed = 0x9E3779B9u;
};

} // namespace roomd
