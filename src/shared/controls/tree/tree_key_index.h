#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shared/controls/tree/super_node_key.h"

namespace orv {

// Node key to slot number: open addressing with linear probing in one flat
// table, so a lookup costs about one cache line, and filling it again for a
// new tree reuses the memory.
class TreeKeyIndex {
public:
    int value(const TreeKey& key) const {
        if (m_table.empty())
            return -1;
        for (size_t i = slotFor(key);; i = (i + 1) & m_mask) {
            const Entry& e = m_table[i];
            if (e.h < 0)
                return -1;
            if (e.id == key.id && e.type == key.type)
                return e.h;
        }
    }

    // Asks for the key's cache line ahead of a lookup, so that filling a
    // large index does not wait on memory once per key.
    void prefetch(const TreeKey& key) const {
#if defined(__GNUC__)
        if (!m_table.empty())
            __builtin_prefetch(&m_table[slotFor(key)], 1);
#else
        Q_UNUSED(key);
#endif
    }

    // The entry's handle, -1 when it was just added: the caller sets it.
    int& findOrInsert(const TreeKey& key) {
        if ((m_size + 1) * 2 > m_table.size())
            rehash(std::max<size_t>(16, m_table.size() * 2));
        size_t i = slotFor(key);
        for (; m_table[i].h >= 0; i = (i + 1) & m_mask) {
            if (m_table[i].id == key.id && m_table[i].type == key.type)
                return m_table[i].h;
        }
        ++m_size;
        m_table[i].id = key.id;
        m_table[i].type = key.type;
        return m_table[i].h; // still -1
    }

    void insert(const TreeKey& key, int handle) {
        findOrInsert(key) = handle;
    }

    void remove(const TreeKey& key) {
        if (m_table.empty())
            return;
        size_t i = slotFor(key);
        for (;; i = (i + 1) & m_mask) {
            if (m_table[i].h < 0)
                return;
            if (m_table[i].id == key.id && m_table[i].type == key.type)
                break;
        }
        // Shift later entries of the same run back, so no tombstones remain.
        for (size_t j = (i + 1) & m_mask; m_table[j].h >= 0; j = (j + 1) & m_mask) {
            const size_t home = slotFor({m_table[j].id, m_table[j].type});
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) {
                m_table[i] = m_table[j];
                i = j;
            }
        }
        m_table[i].h = -1;
        --m_size;
    }

    // Empties the index and makes room for count keys.
    void reset(size_t count) {
        size_t capacity = 16;
        while (capacity < count * 2)
            capacity *= 2;
        if (capacity != m_table.size()) {
            m_table.assign(capacity, Entry{});
            m_mask = capacity - 1;
        } else {
            std::fill(m_table.begin(), m_table.end(), Entry{});
        }
        m_size = 0;
    }

private:
    struct Entry {
        qint64 id = 0;
        int type = 0;
        int h = -1;
    };

    size_t slotFor(const TreeKey& key) const {
        // Ids that differ only in their last four bits share a run of 16
        // slots, so the mostly consecutive ids of a server's records fill
        // the table in order; the runs themselves are spread by a splitmix64
        // finaliser over the rest of the id and the type.
        uint64_t x = (uint64_t(key.id) >> 4) + 0x9E3779B97F4A7C15ull * (uint64_t(uint32_t(key.type)) + 1);
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        x ^= x >> 31;
        return size_t((x << 4) | (uint64_t(key.id) & 15)) & m_mask;
    }

    void rehash(size_t capacity) {
        std::vector<Entry> old;
        old.swap(m_table);
        m_table.assign(capacity, Entry{});
        m_mask = capacity - 1;
        m_size = 0;
        for (const Entry& e : old) {
            if (e.h >= 0)
                insert({e.id, e.type}, e.h);
        }
    }

    std::vector<Entry> m_table;
    size_t m_mask = 0;
    size_t m_size = 0;
};

} // namespace orv
