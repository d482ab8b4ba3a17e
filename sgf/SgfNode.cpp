#include "sgf/SgfNode.h"

SgfNode::~SgfNode() {
    // Detach every descendant into one flat list before it is destroyed, so that no
    // destructor below this one has children of its own to recurse into.
    if (children.empty()) {
        return;
    }
    std::vector<SgfNode> pending = std::move(children);
    while (!pending.empty()) {
        SgfNode node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node.children) {
            pending.push_back(std::move(child));
        }
        node.children.clear();
    }
}

void SgfNode::add_property(std::string identifier, std::string value) {
    properties.emplace(std::move(identifier), std::move(value));
}

SgfNode& SgfNode::add_child() {
    return children.emplace_back();
}

const std::string* SgfNode::find_property(std::string_view identifier) const {
    // lower_bound, not find: of several values under one identifier, the first.
    const auto found = properties.lower_bound(identifier);
    if (found == properties.end() || found->first != identifier) {
        return nullptr;
    }
    return &found->second;
}

std::vector<std::string_view> SgfNode::property_values(std::string_view identifier) const {
    std::vector<std::string_view> values;
    const auto [first, last] = properties.equal_range(identifier);
    for (auto entry = first; entry != last; ++entry) {
        values.emplace_back(entry->second);
    }
    return values;
}

SgfNode* SgfNode::get_child(std::size_t index) {
    return index < children.size() ? &children[index] : nullptr;
}

const SgfNode* SgfNode::get_child(std::size_t index) const {
    return index < children.size() ? &children[index] : nullptr;
}

int SgfNode::main_line_length() const {
    int length = 0;
    for (const SgfNode* node = get_child(0); node != nullptr; node = node->get_child(0)) {
        ++length;
    }
    return length;
}
