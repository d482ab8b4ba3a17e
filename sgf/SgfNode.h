// One node of a parsed SGF game tree: its properties, its children and the position after it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SgfNode {
public:
    using Properties = std::multimap<std::string, std::string, std::less<>>;

    // An empty node: not loaded, winner 3, no children, no properties, no state.
    SgfNode() = default;
    // A tree owns its nodes alone: it moves, it is never copied (a copy would duplicate
    // every position of the game).
    SgfNode(const SgfNode&) = delete;
    SgfNode& operator=(const SgfNode&) = delete;
    SgfNode(SgfNode&&) noexcept = default;
    SgfNode& operator=(SgfNode&&) noexcept = default;
    // Destroys the whole subtree without recursion, so records of any length are safe.
    ~SgfNode();

    // Appends one value under the identifier, after any values it already has.
    void add_property(std::string identifier, std::string value);
    // Appends an empty child and returns it. The reference stays valid until this node
    // gets its next child.
    SgfNode& add_child();

    // First value of the property, or nullptr when the node has none.
    const std::string* find_property(std::string_view identifier) const;
    // Every value of the property, in the order of the text.
    std::vector<std::string_view> property_values(std::string_view identifier) const;
    const Properties& get_properties() const { return properties; }

    // The child at that index, or nullptr when there is none.
    SgfNode* get_child(std::size_t index);
    const SgfNode* get_child(std::size_t index) const;
    std::size_t child_count() const { return children.size(); }

    // Number of nodes on the chain of first children from this node, minus one.
    int main_line_length() const;

    std::uint8_t get_winner() const { return winner; }

private:
    bool loaded = false;
    // Result code of this node's own RE and GN: 0 black won, 1 white won,
    // 2 no RE or a result on time, 3 not determined.
    std::uint8_t winner = 3;
    std::vector<SgfNode> children;
    Properties properties;
};
