// A short fixed-capacity list of points or string ids, for the per-move queries that must not allocate.
#pragma once

#include <array>

class PointList {
public:
    static constexpr int CAPACITY = 4;

    // Precondition: size() < CAPACITY.
    void push(int point) { entries[count++] = point; }
    bool contains(int point) const {
        for (int i = 0; i < count; i++) {
            if (entries[i] == point) {
                return true;
            }
        }
        return false;
    }
    int size() const { return count; }
    bool empty() const { return count == 0; }
    int operator[](int i) const { return entries[i]; }
    const int* begin() const { return entries.data(); }
    const int* end() const { return entries.data() + count; }

private:
    std::array<int, CAPACITY> entries{};
    int count = 0;
};
